// The editor's costs on the user-interface thread, in a headless window:
// an idle pass with nothing changing, a pass that moves one knob, one turn of
// a knob drag with the area it repaints, and opening plus closing the panel.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/CPluginEditor.h"
#include "gui/CControl.h"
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

// The pixels the next repaint draws: the frame's dirty children.
double dirtyArea(CFrame& frame) {
    double area = 0.0;
    for (std::int32_t i = 0; i < frame.getNbViews(); ++i) {
        CView* view = frame.getView(i);
        if (view->isDirty()) {
            CRect rect;
            view->getViewSize(rect);
            area += static_cast<double>(rect.getWidth()) * rect.getHeight();
        }
    }
    return area;
}

// What one turn of a knob's drag loop does (a new value, the listener, then
// the idle pass that repaints), and the area that pass repaints.
void BM_KnobDragTurn(benchmark::State& state) {
    OpenPanel panel;
    auto* editor = static_cast<CPluginEditor*>(panel.plugin->getEditor());
    CFrame& frame = *editor->getFrame();
    CControl* knob = editor->getControl(kDecay);
    float value = 0.0f;
    double repainted = 0.0;
    for (auto _ : state) {
        value = value >= 1.0f ? 0.0f : value + 0.01f;
        knob->setValue(value);
        editor->valueChanged(nullptr, knob);
        repainted += dirtyArea(frame);
        panel.idle();
    }
    state.counters["repainted_px"] = benchmark::Counter(repainted, benchmark::Counter::kAvgIterations);
    CRect size;
    frame.getViewSize(size);
    state.counters["panel_px"] = static_cast<double>(size.getWidth()) * size.getHeight();
}
BENCHMARK(BM_KnobDragTurn);

// Opening: the pictures decoded, the panel built, the window made; with the
// argument 1 also the first paint of the whole panel, which is what a host
// waits for from the open request to the panel on the screen.
void BM_Open(benchmark::State& state) {
    OpenPanel panel;
    const bool paint = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel.plugin->dispatcher(effEditClose, 0, 0, nullptr, 0.0f);
        state.ResumeTiming();
        panel.plugin->dispatcher(effEditOpen, 0, 0, panel.host, 0.0f);
        if (paint) {
            panel.headless.expose(panel.headless.childOf(panel.host));
        }
    }
}
BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
