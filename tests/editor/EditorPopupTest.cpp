// The right-press MIDI menu: its entries, what each choice does to the
// learn state and the map, and hosts that re-enter or close the editor
// while the menu is open.
#include <functional>
#include <string>
#include <vector>

#include "gui/CFrame.h"
#include "platform/PopupMenu.h"
#include "tests/editor/EditorFixture.h"

namespace {

// Stands in for the native popup: records what it was shown and answers
// the identifier of a chosen entry (-1: dismissed).
struct ScriptedPopup {
    static std::vector<std::string>& shown() {
        static std::vector<std::string> texts;
        return texts;
    }
    static int& opened() {
        static int count = 0;
        return count;
    }
    static std::int32_t& answer() {
        static std::int32_t id = -1;
        return id;
    }
    // Runs while the popup is open, as host timers do under a native popup.
    static std::function<void()>& whileOpen() {
        static std::function<void()> hook;
        return hook;
    }
    static std::int32_t track(const platform::PopupMenu& menu, const platform::PopupRequest&) {
        ++opened();
        shown().clear();
        for (const auto& item : menu.items()) {
            shown().push_back((item.flags & platform::PopupMenu::kSeparator) != 0 ? "-" : item.text);
        }
        if (whileOpen()) {
            whileOpen()();
        }
        return answer();
    }
};

class EditorPopupTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ScriptedPopup::shown().clear();
        ScriptedPopup::opened() = 0;
        ScriptedPopup::answer() = -1;
        ScriptedPopup::whileOpen() = nullptr;
        previous = platform::setPopupMenuTracker(&ScriptedPopup::track);
        openEditor();
    }
    void TearDown() override {
        platform::setPopupMenuTracker(previous);
        ScriptedPopup::whileOpen() = nullptr;
        EditorFixture::TearDown();
    }
    // A right press over (h, v) seen by one idle pass, answered with entry.
    void rightPress(int h, int v, std::int32_t entry, int modifiers = 0) {
        ScriptedPopup::answer() = entry;
        pointAt(h, v, kRButton | modifiers);
        idle();
        pointAt(h, v, 0);
    }
    platform::PopupMenuTracker previous = nullptr;
};

TEST_F(EditorPopupTest, EntriesShowTheParameterAndItsController) {
    rightPress(320, 100, -1);
    ASSERT_EQ(ScriptedPopup::opened(), 1);
    const std::vector<std::string> decay = {"Parameter: Decay", "MIDI CC#: 21", "-", "MIDI Learn"};
    EXPECT_EQ(ScriptedPopup::shown(), decay);
    EXPECT_FALSE(plugin->isMidiLearning());
    EXPECT_EQ(plugin->midiBinding(kDecay), 21) << "dismissing changes nothing";
    const std::vector<EditRequest> endOnly = {{false, CPluginEditor::kControlTagPopup}};
    EXPECT_EQ(EditorHost::edits(), endOnly);
    EXPECT_EQ(frame()->getNbViews(), 12) << "the menu is gone with its popup";

    rightPress(372, 100, 1);  // the kick button: forget controller 64
    EXPECT_EQ(ScriptedPopup::shown()[0], "Parameter: Kick");
    EXPECT_EQ(plugin->midiBinding(kKick), 0);
    rightPress(372, 100, 1);
    EXPECT_EQ(ScriptedPopup::shown()[1], "MIDI CC#: Not Set");
    EXPECT_EQ(plugin->midiBinding(kKick), 0);
}

TEST_F(EditorPopupTest, LearnStartsAndTheFirstEntryCancels) {
    rightPress(320, 100, 3);
    EXPECT_TRUE(plugin->isMidiLearning());
    EXPECT_EQ(plugin->midiLearnTarget(), kDecay);
    pointAt(100, 150);
    idle();
    EXPECT_EQ(descriptionText(), "Waiting for incoming MIDI data...");
    rightPress(420, 100, 0);
    EXPECT_FALSE(plugin->isMidiLearning());
    pointAt(100, 150);
    idle();
    EXPECT_EQ(descriptionText(), "");
}

TEST_F(EditorPopupTest, OnlyTheRightButtonAloneOpensIt) {
    rightPress(320, 100, 3, kShift);
    rightPress(320, 100, 3, kControl);
    pointAt(320, 100, kLButton | kRButton);
    idle();
    pointAt(100, 150, kRButton);
    idle();
    EXPECT_EQ(ScriptedPopup::opened(), 0);
    EXPECT_FALSE(plugin->isMidiLearning());
}

TEST_F(EditorPopupTest, APassWhileTheMenuIsOpenOpensNoSecondMenu) {
    ScriptedPopup::whileOpen() = [this] { idle(2); };
    rightPress(320, 100, 3);
    EXPECT_EQ(ScriptedPopup::opened(), 1);
    EXPECT_TRUE(plugin->isMidiLearning());
    EXPECT_EQ(frame()->getNbViews(), 12);
}

TEST_F(EditorPopupTest, HostClosesTheEditorWhileTheMenuIsOpen) {
    ScriptedPopup::whileOpen() = [this] { closeEditor(); };
    rightPress(320, 100, 3);
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(headless.childWindowCount(), 0);
    EXPECT_TRUE(plugin->isMidiLearning()) << "the choice made before the close still counts";
    idle();
    openEditor();
    EXPECT_EQ(frame()->getNbViews(), 12);
}

}  // namespace
