// The editor requests reach an attached editor with the host's arguments.
#include <vector>

#include "host/AEffEditor.h"
#include "tests/host/PluginFixture.h"

namespace {

// One key event as the editor received it; down separates key-down from key-up.
struct KeyCall {
    bool down;
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

// Answers yes to everything and records what it was asked.
class RecordingEditor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    // Hands out its own area, so tests can compare the address the dispatcher returns.
    bool getRect(ERect** rect) override {
        *rect = &area;
        return true;
    }
    // The base open is called first so that isOpen reports the window as open, and this editor
    // then answers yes.
    bool open(void* ptr) override {
        AEffEditor::open(ptr);
        return true;
    }
    void idle() override { ++idles; }
    bool onKeyDown(VstKeyCode& key) override { return record(true, key); }
    bool onKeyUp(VstKeyCode& key) override { return record(false, key); }
    bool setKnobMode(VstInt32 mode) override {
        knobModes.push_back(mode);
        return true;
    }

    // Given as top, left, bottom, right: 160 high and 480 wide.
    ERect area{0, 0, 160, 480};
    int idles = 0;
    std::vector<KeyCall> keys;
    std::vector<VstInt32> knobModes;

private:
    bool record(bool down, const VstKeyCode& key) {
        keys.push_back({down, key.character, key.virt, key.modifier});
        return true;
    }
};

// Keeps a raw pointer to the editor, which stays valid as long as the plug-in holds it.
class EditorDispatchTest : public PluginFixture {
protected:
    void SetUp() override {
        PluginFixture::SetUp();
        editor = new RecordingEditor(plugin.get());
        plugin->setEditor(editor);  // the plug-in owns it from here
    }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f) {
        return plugin->dispatcher(opcode, index, value, ptr, opt);
    }
    RecordingEditor* editor = nullptr;
};

// After setEditor(nullptr) the plug-in no longer owns the editor, so the test deletes it itself.
TEST_F(EditorDispatchTest, AttachingSetsTheEditorFlag) {
    EXPECT_EQ(plugin->getAeffect()->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsNoSoundInStop);
    EXPECT_EQ(editor->getEffect(), plugin.get());
    plugin->setEditor(nullptr);
    EXPECT_EQ(plugin->getAeffect()->flags & effFlagsHasEditor, 0);
    delete editor;
}

TEST_F(EditorDispatchTest, WindowRequests) {
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect, &editor->area);
    // A null ptr leaves nowhere to write the rectangle, so the dispatcher answers 0 without asking
    // the editor.
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, nullptr), 0) << "no place to answer";

    int parent = 0;
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &parent), 1);
    EXPECT_TRUE(editor->isOpen());
    // Idle answers 0 even though the editor counted each call.
    EXPECT_EQ(dispatch(effEditIdle), 0);
    EXPECT_EQ(dispatch(effEditIdle), 0);
    EXPECT_EQ(editor->idles, 2);
    EXPECT_EQ(dispatch(effEditClose), 0);
    EXPECT_FALSE(editor->isOpen());
}

TEST_F(EditorDispatchTest, KeyCodesAreBuiltFromThreeArguments) {
    // The index becomes the character and the low byte of value becomes virt, so 0x1FF gives 0xFF.
    // The float opt is truncated toward zero and keeps its low byte: 3.9 gives 3, 260 gives 4, and
    // 1e20 gives 0.
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', 0x1FF, nullptr, 3.9f), 1);
    EXPECT_EQ(dispatch(effEditKeyUp, -5, 0x10, nullptr, 260.0f), 1);
    EXPECT_EQ(dispatch(effEditKeyDown, 0, 0, nullptr, 1.0e20f), 1);
    ASSERT_EQ(editor->keys.size(), 3u);
    EXPECT_TRUE(editor->keys[0].down);
    EXPECT_EQ(editor->keys[0].character, 'a');
    EXPECT_EQ(editor->keys[0].virt, 0xFF);
    EXPECT_EQ(editor->keys[0].modifier, 3) << "the float is truncated";
    EXPECT_FALSE(editor->keys[1].down);
    EXPECT_EQ(editor->keys[1].character, -5);
    EXPECT_EQ(editor->keys[1].virt, 0x10);
    EXPECT_EQ(editor->keys[1].modifier, 4) << "low byte of 260";
    EXPECT_EQ(editor->keys[2].modifier, 0) << "a float no integer holds counts as no modifier";
}

TEST_F(EditorDispatchTest, KnobModeIsPassedOn) {
    // The mode travels in the value argument, and the 1 is the editor's own true.
    EXPECT_EQ(dispatch(effSetEditKnobMode, 0, 2), 1);
    EXPECT_EQ(editor->knobModes, (std::vector<VstInt32>{2}));
}

// The base editor is built with no effect. rect starts as a non-null pointer to show that getRect
// writes nullptr, and open answers false yet still marks the editor as open.
TEST(EditorBase, DefaultsAnswerNotHandled) {
    AEffEditor editor(nullptr);
    ERect* rect = reinterpret_cast<ERect*>(&editor);
    EXPECT_FALSE(editor.getRect(&rect));
    EXPECT_EQ(rect, nullptr);
    int parent = 0;
    EXPECT_FALSE(editor.open(&parent));
    EXPECT_TRUE(editor.isOpen());
    editor.close();
    EXPECT_FALSE(editor.isOpen());
    VstKeyCode key{};
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onKeyUp(key));
    EXPECT_FALSE(editor.onWheel(1.0f));
    EXPECT_FALSE(editor.setKnobMode(2));
}

}  // namespace
