// The editor's costs on the user-interface thread, in a headless window:
// an idle pass with nothing changing, a pass that moves one knob, and
// opening plus closing the panel.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/CPluginEditor.h"
#include "gui/CFrame.h"
#include "host/CPlugin.h"
#include "params/MidiMapFile.h"
#include "platform/headless/HeadlessWindowSystem.h"

namespace {

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct OpenPanel {
    OpenPanel() {
        platform::setWindowSystem(&headless);
        // No map file: nothing is read or written.
        plugin = std::make_unique<CPlugin>(quietHost, MidiMapFile("", ""));
        host = headless.createHostWindow(480, 160);
        plugin->dispatcher(effEditOpen, 0, 0, host, 0.0f);
        headless.expose(headless.childOf(host));
        headless.setPointerIn(headless.childOf(host), 320, 100);  // over a knob
        idle();
    }
    ~OpenPanel() {
        plugin.reset();
        platform::setWindowSystem(nullptr);
    }
    void idle() { plugin->dispatcher(effEditIdle, 0, 0, nullptr, 0.0f); }

    platform::HeadlessWindowSystem headless;
    std::unique_ptr<CPlugin> plugin;
    platform::NativeWindow host = nullptr;
};

void BM_IdleNothingChanging(benchmark::State& state) {
    OpenPanel panel;
    for (auto _ : state) {
        panel.idle();
    }
}
BENCHMARK(BM_IdleNothingChanging);

// A host or MIDI change of one knob: the hand-over, then the pass that repaints it.
void BM_IdleOneKnobMoved(benchmark::State& state) {
    OpenPanel panel;
    float value = 0.0f;
    for (auto _ : state) {
        value = value >= 1.0f ? 0.0f : value + 0.05f;
        panel.plugin->setParameter(kDecay, value);
        panel.idle();
    }
}
BENCHMARK(BM_IdleOneKnobMoved);

void BM_OpenAndClose(benchmark::State& state) {
    OpenPanel panel;
    for (auto _ : state) {
        panel.plugin->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
        panel.plugin->dispatcher(effEditOpen, 0, 0, panel.host, 0.0f);
        panel.headless.expose(panel.headless.childOf(panel.host));
    }
}
BENCHMARK(BM_OpenAndClose)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
