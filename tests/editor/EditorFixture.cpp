/*
 * Implements a test host and a fixture for the plug-in editor. EditorHost::callback is handed to
 * every CPlugin that makePlugin builds. It records each begin and end edit request along with the
 * parameter value read back at that moment, and it runs the onMasterIdle hook when the plug-in
 * asks the host to idle. The recorded lists and the hook live in function-local statics that every
 * plug-in and test share, so SetUp and TearDown both call reset. The headless window system is
 * installed before the plug-in is made and removed only after the plug-in is destroyed.
 */
#include "tests/editor/EditorFixture.h"

#include "gui/CFrame.h"
#include "gui/CTextLabel.h"
#include "params/MidiMapFile.h"

VstIntPtr VSTCALLBACK EditorHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                                           float) {
    switch (opcode) {
        case audioMasterVersion:
            // Answers 2400 as the host's VST version number; any opcode not listed here answers 0.
            return 2400;
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
            edits().push_back({opcode == audioMasterBeginEdit, index});
            // Reads the value back through the plug-in's own getParameter, so a test sees what a
            // host would read at that edit; a null effect or an index outside 0..kNumParams-1
            // records -1.
            valuesAtEdits().push_back(effect != nullptr && index >= 0 && index < kNumParams
                                          ? effect->getParameter(effect, index)
                                          : -1.0f);
            return 1;
        case audioMasterIdle:
            // An empty std::function is skipped, so the hook is optional; reset sets it back to
            // empty.
            if (onMasterIdle()) {
                onMasterIdle()();
            }
            return 1;
        default:
            return 0;
    }
}

std::vector<EditRequest>& EditorHost::edits() {
    // One list is shared by the callbacks of all plug-in instances until reset clears it.
    static std::vector<EditRequest> list;
    return list;
}

std::vector<float>& EditorHost::valuesAtEdits() {
    static std::vector<float> list;
    return list;
}

std::function<void()>& EditorHost::onMasterIdle() {
    static std::function<void()> hook;
    return hook;
}

void EditorHost::reset() {
    edits().clear();
    valuesAtEdits().clear();
    onMasterIdle() = nullptr;
}

void EditorFixture::SetUp() {
    EditorHost::reset();
    platform::setWindowSystem(&headless);
    plugin = makePlugin();
    // Every test relies on the plug-in having an editor, and a failing ASSERT here stops the test
    // before its body runs.
    ASSERT_NE(plugin->getEditor(), nullptr);
}

void EditorFixture::TearDown() {
    EditorHost::reset();
    plugin.reset();
    platform::setWindowSystem(nullptr);
}

std::unique_ptr<CPlugin> EditorFixture::makePlugin(const std::string& name) {
    // Each plug-in's map file is named after it inside the test's temporary folder; the default
    // name gives folder.path("Quorl.so").
    return std::make_unique<CPlugin>(EditorHost::callback, MidiMapFile(folder.path(name + ".so"), ""));
}

VstIntPtr EditorFixture::dispatch(CPlugin& target, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) {
    // Forwards to the plug-in's dispatcher with opt fixed at 0.
    return target.dispatcher(opcode, index, value, ptr, 0.0f);
}

void EditorFixture::openEditor() {
    // 480 by 160 matches the rectangle that effEditGetRect reports.
    hostWindow = headless.createHostWindow(480, 160);
    ASSERT_EQ(dispatch(*plugin, effEditOpen, 0, 0, hostWindow), 1);
    // effEditOpen must have created a child window inside the host window; expose then paints that
    // child once.
    ASSERT_NE(panelWindow(), nullptr);
    headless.expose(panelWindow());
}

void EditorFixture::closeEditor() {
    dispatch(*plugin, effEditClose);
}

void EditorFixture::idle(int passes) {
    for (int i = 0; i < passes; ++i) {
        dispatch(*plugin, effEditIdle);
    }
}

void EditorFixture::pointAt(int h, int v, int buttons) {
    headless.setPointerIn(panelWindow(), h, v);
    headless.setButtons(buttons);
}

std::string EditorFixture::descriptionText() {
    const char* text = editor().getDescriptionLabel()->getText();
    // A label with no text reads as an empty string, so tests can compare it with "".
    return text != nullptr ? text : "";
}

std::string EditorFixture::valueText() {
    const char* text = editor().getValueLabel()->getText();
    return text != nullptr ? text : "";
}
