// Hosts that misbehave: closing the editor while a drag runs, destroying its
// window first, never idling. (Parameters changing on other threads while the
// panel is open: the plug-in's four-thread MIDI test.)
#include <vector>

#include "gui/CControl.h"
#include "gui/CFrame.h"
#include "tests/editor/EditorFixture.h"

namespace {

using EditorFaultTest = EditorFixture;

TEST_F(EditorFaultTest, HostClosesTheEditorDuringADrag) {
    openEditor();
    // The knob's loop asks the host to idle; this host closes the editor there.
    EditorHost::onMasterIdle() = [this] { closeEditor(); };
    std::vector<platform::HeadlessWindowSystem::Step> steps;
    for (int v = 99; v >= 60; --v) {
        steps.push_back({320, v, kLButton});
    }
    steps.push_back({320, 60, 0});
    headless.queueSteps(steps);
    headless.setPollHook([this] { headless.advanceClock(60); });
    headless.press(panelWindow(), 320, 100, kLButton);
    headless.setPollHook(nullptr);
    EditorHost::onMasterIdle() = nullptr;

    EXPECT_EQ(frame(), nullptr);
    idle();
    EXPECT_EQ(headless.childWindowCount(), 0) << "the closed frame is gone once the drag has ended";
    ASSERT_FALSE(EditorHost::edits().empty());
    EXPECT_EQ(EditorHost::edits().back(), (EditRequest{false, kDecay})) << "the gesture still ends for the host";
    openEditor();
    EXPECT_EQ(frame()->getNbViews(), 12);
}

TEST_F(EditorFaultTest, HostDestroysItsWindowBeforeClosing) {
    openEditor();
    headless.destroyHostWindow(hostWindow);
    idle(2);
    plugin->setParameter(kDecay, 0.2f);
    idle();
    closeEditor();
    EXPECT_EQ(headless.childWindowCount(), 0);
}

TEST_F(EditorFaultTest, HostThatNeverIdlesStillGetsWorkingGestures) {
    openEditor();
    // The frame reads the buttons of the press itself before the knob polls.
    headless.queueSteps({{320, 100, kLButton}, {320, 90, kLButton}, {320, 90, 0}});
    headless.press(panelWindow(), 320, 100, kLButton);
    EXPECT_EQ(plugin->getParameter(kDecay), 0.55f);
    closeEditor();
    EXPECT_EQ(headless.childWindowCount(), 0);
}

}  // namespace
