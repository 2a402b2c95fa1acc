// Drawing the editor's pictures into a back buffer of the panel's size: the
// whole background (one idle repaint after a full invalidation) and one knob
// frame (what a knob turn repaints).
#include <benchmark/benchmark.h>

#include "gui/CBitmap.h"
#include "gui/COffscreenContext.h"

namespace {

void BM_DrawPanelBackground(benchmark::State& state) {
    CBitmap* panel = new CBitmap(101);
    auto* buffer = new COffscreenContext(nullptr, 480, 160, kBlackCColor);
    CRect area(0, 0, 480, 160);
    for (auto _ : state) {
        panel->draw(buffer, area, CPoint(0, 0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 480 * 160);
    state.SetLabel(panel->isLoaded() ? "pixels" : "picture missing");
    buffer->forget();
    panel->forget();
}
BENCHMARK(BM_DrawPanelBackground);

void BM_BlendKnobFrame(benchmark::State& state) {
    CBitmap* strip = new CBitmap(105);
    auto* buffer = new COffscreenContext(nullptr, 480, 160, kBlackCColor);
    CRect area(100, 60, 140, 100);
    for (auto _ : state) {
        strip->draw(buffer, area, CPoint(0, 40 * 48));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 40 * 40);
    state.SetLabel(strip->isLoaded() ? "pixels" : "picture missing");
    buffer->forget();
    strip->forget();
}
BENCHMARK(BM_BlendKnobFrame);

}  // namespace
BENCHMARK_MAIN();
