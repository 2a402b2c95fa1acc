// MIDI control of a whole plug-in: controller input, learn driven the way the
// editor drives it (and by the panel itself, beside the audio and MIDI
// threads), and bindings that outlive the instance in its map file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "editor/CPluginEditor.h"
#include "gui/CControl.h"
#include "host/CPlugin.h"
#include "platform/headless/HeadlessPopupMenu.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "tests/module/RecordingHost.h"
#include "tests/support/EventList.h"
#include "tests/params/TempFolder.h"

namespace {

class MidiControl : public ::testing::Test {
protected:
    std::unique_ptr<CPlugin> makePlugin() {
        RecordingHost::reset();
        // The map file lands in the temporary folder, beside a pretend module.
        return std::make_unique<CPlugin>(RecordingHost::callback,
                                         MidiMapFile(folder.path("Quorl.so"), folder.path("config")));
    }
    static void send(CPlugin& plugin, EventList& events) {
        EXPECT_EQ(plugin.processEvents(const_cast<VstEvents*>(events.get())), 1);
    }
    std::string mapFile() const { return TempFolder::readBytes(folder.path("Quorl.dat")); }

    TempFolder folder;
};

TEST_F(MidiControl, ControlChangesSetParametersOnEveryChannel) {
    auto plugin = makePlugin();
    EventList events;
    events.add(0xBF, 20, 127).add(0xB0, 28, 0).add(0x90, 21, 100).add(0xB3, 64, 64);
    send(*plugin, events);
    EXPECT_EQ(plugin->getParameter(kInputVolume), 1.0f);
    EXPECT_EQ(plugin->getParameter(kOutputMix), 0.0f);
    EXPECT_EQ(plugin->getParameter(kDecay), 0.5f);  // a note-on is not a controller
    EXPECT_EQ(plugin->getParameter(kKick), MidiCcMap::controllerValue(64));
}

// Only MIDI events among the first numEvents entries are read; null
// entries and other event types are skipped, a learn request waits.
TEST_F(MidiControl, EventListsAreReadWithinTheirCount) {
    auto plugin = makePlugin();
    plugin->startMidiLearn(kDamp);
    EXPECT_EQ(plugin->processEvents(nullptr), 1);
    EventList events;
    events.add(0xB0, 30, 127, kVstSysExType).add(0xB0, 30, 127, 0).addNull().add(0xB0, 20, 127).add(0xB0, 21, 0);
    for (VstInt32 count : {0, -1, -2147483647 - 1, 3}) {
        EXPECT_EQ(plugin->processEvents(const_cast<VstEvents*>(events.get(count))), 1);
        EXPECT_TRUE(plugin->isMidiLearning()) << count;
        EXPECT_EQ(plugin->getParameter(kInputVolume), 0.5f) << count;
    }
    EXPECT_EQ(plugin->processEvents(const_cast<VstEvents*>(events.get(4))), 1);
    EXPECT_EQ(plugin->midiBinding(kDamp), 20);
    EXPECT_EQ(plugin->getParameter(kInputVolume), 1.0f);
    EXPECT_EQ(plugin->getParameter(kDamp), 1.0f);
    EXPECT_EQ(plugin->getParameter(kDecay), 0.5f);
    send(*plugin, events);
    EXPECT_EQ(plugin->getParameter(kDecay), 0.0f);
}

TEST_F(MidiControl, LearnBindsTheNextControllerAndAppliesItsValue) {
    auto plugin = makePlugin();
    plugin->startMidiLearn(kDecay);
    EXPECT_TRUE(plugin->isMidiLearning());
    EventList events;
    events.add(0xB0, 120, 0).add(0xB0, 7, 127);  // all-sound-off never binds
    send(*plugin, events);
    EXPECT_FALSE(plugin->isMidiLearning());
    EXPECT_EQ(plugin->midiBinding(kDecay), 7);
    EXPECT_EQ(plugin->getParameter(kDecay), 1.0f);

    EventList old;
    old.add(0xB0, 21, 0);  // the default binding of Decay is gone
    send(*plugin, old);
    EXPECT_EQ(plugin->getParameter(kDecay), 1.0f);

    plugin->clearMidiBinding(kDecay);
    EventList again;
    again.add(0xB0, 7, 0);
    send(*plugin, again);
    EXPECT_EQ(plugin->getParameter(kDecay), 1.0f);

    plugin->startMidiLearn(kDamp);
    plugin->cancelMidiLearn();
    send(*plugin, again);
    EXPECT_EQ(plugin->midiBinding(kDamp), 22);
}

TEST_F(MidiControl, LearnedBindingsSurviveTheInstance) {
    {
        auto plugin = makePlugin();
        plugin->startMidiLearn(kTimbre);
        EventList events;
        events.add(0xB5, 99, 10);
        send(*plugin, events);
    }
    EXPECT_NE(mapFile().find("Timbre=99"), std::string::npos);
    auto reloaded = makePlugin();
    EXPECT_EQ(reloaded->midiBinding(kTimbre), 99);
    EXPECT_EQ(reloaded->midiBinding(kDecay), 21);
}

// The module's window system replaced by a headless one for one test.
struct HeadlessWindows {
    HeadlessWindows() { platform::setWindowSystem(&system); }
    ~HeadlessWindows() { platform::setWindowSystem(nullptr); }
    platform::HeadlessWindowSystem system;
};

// Audio on one thread, controllers on a second, host automation on a third,
// and the open panel on the user-interface thread: idle passes that follow the
// pointer, and right presses whose menu starts, cancels or clears a learn.
// Run under ThreadSanitizer to prove the sharing sound.
TEST_F(MidiControl, AudioMidiAutomationAndTheOpenPanelOnFourThreads) {
    HeadlessWindows windows;
    platform::HeadlessPopupMenu popup;
    auto plugin = makePlugin();
    const platform::NativeWindow host = windows.system.createHostWindow(480, 160);
    ASSERT_EQ(plugin->dispatcher(effEditOpen, 0, 0, host, 0.0f), 1);
    const platform::NativeWindow panel = windows.system.childOf(host);
    windows.system.expose(panel);

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> buffer(256, 0.25f);
        float* channel = buffer.data();
        while (!stop.load(std::memory_order_relaxed)) {
            plugin->processReplacing(&channel, &channel, 256);
            for (float sample : buffer) {
                ASSERT_TRUE(std::isfinite(sample));
            }
            std::fill(buffer.begin(), buffer.end(), 0.25f);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::thread midi([&] {
        EventList events;
        for (int cc = 1; cc < 128; cc += 3) {
            events.add(0xB0 | (cc & 15), cc, (cc * 7) & 127);
        }
        while (!stop.load(std::memory_order_relaxed)) {
            plugin->processEvents(const_cast<VstEvents*>(events.get()));
        }
    });
    std::thread automation([&] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            plugin->setParameter(i % kNumParams, static_cast<float>(i % 101) / 100.0f);
        }
    });

    // Menu entries: 0 cancels a learn, 1 clears the binding, 3 starts a learn.
    constexpr int kEntries[] = {3, 0, 3, 1};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int pass = 0; std::chrono::steady_clock::now() < end; ++pass) {
        if (pass % 16 == 0) {
            popup.releaseOver(kEntries[(pass / 16) % 4]);
            windows.system.setPointerIn(panel, 300 + (pass / 16) % 2 * 100, 100);  // Decay or Damp
            windows.system.setButtons(platform::kMouseRight);
        } else {
            windows.system.setPointerIn(panel, pass * 37 % 480, pass * 11 % 160);
            windows.system.setButtons(0);
        }
        plugin->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
    }
    stop.store(true);
    audio.join();
    midi.join();
    automation.join();

    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(popup.popupCount(), 0);
    for (VstInt32 i = 0; i < kNumParams; ++i) {
        const float value = plugin->getParameter(i);
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << i;
    }
    plugin->setParameter(kDecay, 0.125f);
    plugin->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f);
    auto* editor = static_cast<CPluginEditor*>(plugin->getEditor());
    EXPECT_EQ(editor->getControl(kDecay)->getValue(), 0.125f) << "the last value wins once the others stop";
    plugin.reset();
}

}  // namespace
