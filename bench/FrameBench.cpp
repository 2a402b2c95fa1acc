// The frame's costs on the user-interface thread, in a real window when a
// display is available (else in the headless window system): an idle pass
// with nothing to repaint, opening and closing the editor, and a repaint of
// the whole 480 x 160 panel (every view into the back buffer, one copy to
// the window).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "gui/AEffGUIEditor.h"
#include "gui/CDrawContext.h"
#include "gui/CFrame.h"
#include "gui/CView.h"
#include "host/AudioEffectX.h"
#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessWindowSystem.h"
#include "tools/host/EditorWindow.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 160;

class Field : public CView {
public:
    Field(const CRect& rect, CColor fill) : CView(rect), colour(fill) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(colour);
        context->drawRect(size, kDrawFilled);
        setDirty(false);
    }

private:
    CColor colour;
};

// Twelve views, as many as the plug-in's panel has.
class BenchEditor : public AEffGUIEditor {
public:
    explicit BenchEditor(AudioEffect* owner) : AEffGUIEditor(owner) { rect = {0, 0, kHeight, kWidth}; }
    bool open(void* parent) override {
        AEffGUIEditor::open(parent);
        frame = new CFrame(CRect(0, 0, kWidth, kHeight), parent, this);
        frame->setBackgroundColor(kGreyCColor);
        for (int i = 0; i < 12; ++i) {
            const int h = 10 + (i % 6) * 78;
            const int v = i < 6 ? 20 : 90;
            frame->addView(new Field(CRect(h, v, h + 40, v + 40), CColor{static_cast<uint8_t>(i * 20), 90, 160, 255}));
        }
        return true;
    }
    void close() override {
        delete frame;
        frame = nullptr;
        AEffGUIEditor::close();
    }
};

class BenchEffect : public AudioEffectX {
public:
    BenchEffect() : AudioEffectX(nullptr, 1, 1) { new BenchEditor(this); }
    void processReplacing(float**, float**, VstInt32) override {}
    AEffEditor* editorOf() { return getEditor(); }
};

// A host window on the display, or one of the headless system.
struct Host {
    Host() {
        const char* display = std::getenv("DISPLAY");
        if (display != nullptr && display[0] != '\0') {
            window = std::make_unique<EditorWindow>(kWidth, kHeight, true, "frame bench");
            parent = window->handle();
        }
        if (parent == nullptr) {
            platform::setWindowSystem(&headless);
            parent = headless.createHostWindow(kWidth, kHeight);
        }
    }
    ~Host() { platform::setWindowSystem(nullptr); }
    const char* label() const { return window != nullptr && window->handle() != nullptr ? "window" : "headless"; }
    // Until the frame has had its first paint.
    void settle(AEffEditor& editor) {
        for (int i = 0; i < 50; ++i) {
            if (window != nullptr)
                window->pumpMessages();
            else
                headless.expose(headless.childOf(parent));
            editor.idle();
        }
    }

    platform::HeadlessWindowSystem headless;
    std::unique_ptr<EditorWindow> window;
    void* parent = nullptr;
};

void idleWithNothingDirty(benchmark::State& state) {
    Host host;
    BenchEffect effect;
    AEffEditor& editor = *effect.editorOf();
    editor.open(host.parent);
    host.settle(editor);
    for (auto _ : state)
        editor.idle();
    editor.close();
    state.SetLabel(host.label());
}

void openAndClose(benchmark::State& state) {
    Host host;
    BenchEffect effect;
    AEffEditor& editor = *effect.editorOf();
    for (auto _ : state) {
        editor.open(host.parent);
        editor.close();
    }
    state.SetLabel(host.label());
}

void repaintWholePanel(benchmark::State& state) {
    Host host;
    BenchEffect effect;
    auto& editor = static_cast<AEffGUIEditor&>(*effect.editorOf());
    editor.open(host.parent);
    host.settle(editor);
    for (auto _ : state) {
        editor.getFrame()->setDirty(true);
        editor.idle();
    }
    editor.close();
    state.SetLabel(host.label());
}

}  // namespace

BENCHMARK(idleWithNothingDirty);
BENCHMARK(openAndClose)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintWholePanel)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
