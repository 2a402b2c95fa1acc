// Hosts that misbehave: closing the editor while a drag runs, never idling,
// and parameters changing fast on other threads while the panel is open.
#include <atomic>
#include <thread>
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

// Audio, MIDI and automation threads against an open panel that the
// user-interface thread keeps idling; meant for the thread sanitizer build.
TEST_F(EditorFaultTest, ParametersChangeFastOnOtherThreadsWhileOpen) {
    openEditor();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> block(256, 0.1f);
        float* in = block.data();
        float* out = block.data();
        while (!stop.load(std::memory_order_relaxed)) {
            plugin->processReplacing(&in, &out, 256);
        }
    });
    std::thread midi([&] {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(event);
        event.midiData[0] = static_cast<char>(0xB3);
        VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&event);
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            event.midiData[1] = static_cast<char>(20 + i % 9);
            event.midiData[2] = static_cast<char>(i % 128);
            plugin->processEvents(&list);
        }
    });
    std::thread automation([&] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            plugin->setParameter(i % kNumParams, static_cast<float>(i % 101) / 100.0f);
        }
    });
    for (int pass = 0; pass < 300; ++pass) {
        pointAt(pass % 480, (pass * 7) % 160);
        idle();
        if (pass == 150) {
            plugin->startMidiLearn(kDamp);
        }
    }
    stop.store(true);
    audio.join();
    midi.join();
    automation.join();

    plugin->setParameter(kDecay, 0.125f);
    idle();
    EXPECT_EQ(editor().getControl(kDecay)->getValue(), 0.125f) << "the last value wins once the others stop";
}

}  // namespace
