#pragma once
// A plug-in with its editor open in a headless window: scripted pointer,
// buttons and clock, a host callback that records edit requests and can run
// code when the plug-in asks the host to idle.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/CPluginEditor.h"
#include "host/CPlugin.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "tests/params/TempFolder.h"

// What the plug-in told the host, in order: begin and end edits with their index.
struct EditRequest {
    bool begin;
    VstInt32 index;
    bool operator==(const EditRequest&) const = default;
};

class EditorHost {
public:
    static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                          float opt);
    static std::vector<EditRequest>& edits();
    // The edited parameter's value as the host reads it at each edit request
    // (-1 for indices that are no parameter).
    static std::vector<float>& valuesAtEdits();
    // Runs at every audioMasterIdle (the editor asks for it from mouse loops).
    static std::function<void()>& onMasterIdle();
    static void reset();
};

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new plug-in whose map file lives in this test's folder.
    std::unique_ptr<CPlugin> makePlugin(const std::string& name = "Quorl");
    VstIntPtr dispatch(CPlugin& target, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr);

    // Opens the editor of plugin in a fresh host window and paints it once.
    void openEditor();
    void closeEditor();
    void idle(int passes = 1);
    // Pointer at (h, v) of the panel, with these buttons held.
    void pointAt(int h, int v, int buttons = 0);

    CPluginEditor& editor() { return *static_cast<CPluginEditor*>(plugin->getEditor()); }
    CFrame* frame() { return editor().getFrame(); }
    platform::NativeWindow panelWindow() { return headless.childOf(hostWindow); }
    std::string descriptionText();
    std::string valueText();

    platform::HeadlessWindowSystem headless;
    TempFolder folder;
    std::unique_ptr<CPlugin> plugin;
    platform::NativeWindow hostWindow = nullptr;
};
