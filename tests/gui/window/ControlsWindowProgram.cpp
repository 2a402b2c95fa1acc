// A frame in a real window with the editor's controls on the editor's
// pictures, driven from outside (xdotool): a knob dragged with the left
// button, then popups opened by right presses, dismissed or chosen. It
// reports to a status file, one line at a time:
//
//   ready <h> <v>                     the frame window's screen position
//   drag value=<v> wall=<s> cpu=<s>   after the knob's mouse loop
//   popup result=<n>                  after each popup
//
// and exits 0 when the drag ended at 0.7 and the popups answered the
// expected results, in order (the last one ends the run).
//
//   quorl_controls_window --status FILE [RESULT...]   (default: 3)
//   quorl_controls_window --grab FILE H V WIDTH HEIGHT   (a screenshot, X11)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <vector>

#include "ScreenGrab.h"
#include "TestHostWindow.h"
#include "gui/AEffGUIEditor.h"
#include "gui/CAnimKnob.h"
#include "gui/CBitmap.h"
#include "gui/CFrame.h"
#include "gui/CKickButton.h"
#include "gui/COptionMenu.h"
#include "gui/CTextLabel.h"
#include "host/AudioEffectX.h"
#include "platform/WindowSystem.h"

namespace {

constexpr int kScreenH = 100;
constexpr int kScreenV = 200;
constexpr float kDragStart = 0.2f;
constexpr float kDragEnd = 0.7f;  // 100 pixels up at 200 pixels for the range

FILE* statusFile = nullptr;

void report(const char* format, double a = 0, double b = 0, double c = 0) {
    std::fprintf(statusFile, format, a, b, c);
    std::fputc('\n', statusFile);
    std::fflush(statusFile);
}

class SilentEffect : public AudioEffectX {
public:
    SilentEffect() : AudioEffectX(nullptr, 1, 10) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

class SceneEditor : public AEffGUIEditor {
public:
    explicit SceneEditor(AudioEffect* owner) : AEffGUIEditor(owner) {}
    void attach(CFrame* newFrame) { frame = newFrame; }
};

// Times its own mouse loop.
class TimedKnob : public CAnimKnob {
public:
    using CAnimKnob::CAnimKnob;
    void mouse(CDrawContext* context, CPoint& where, std::int32_t buttons) override {
        const double cpu = processCpuSeconds();
        const auto wall = std::chrono::steady_clock::now();
        CAnimKnob::mouse(context, where, buttons);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - wall;
        report("drag value=%.3f wall=%.2f cpu=%.3f", getValue(), elapsed.count(), processCpuSeconds() - cpu);
        dragged = true;
    }
    bool dragged = false;
};

class ReportingMenu : public COptionMenu {
public:
    using COptionMenu::COptionMenu;
    void mouse(CDrawContext* context, CPoint& where, std::int32_t buttons) override {
        COptionMenu::mouse(context, where, buttons);
        report("popup result=%.0f", lastResult);
        results.push_back(lastResult);
    }
    std::vector<std::int32_t> results;
};

template <typename View>
View* place(CFrame* frame, View* view) {
    frame->addView(view);
    return view;
}

int runScene(const std::vector<std::int32_t>& expected) {
    TestHostWindow host(kScreenH, kScreenV, 480, 160);
    if (host.handle() == nullptr) {
        report("no display");
        return 77;
    }
    SilentEffect effect;
    auto* editor = new SceneEditor(&effect);  // the effect deletes it
    editor->setKnobMode(kLinearMode);
    auto* frame = new CFrame(CRect(0, 0, 480, 160), host.handle(), editor);
    editor->attach(frame);

    auto* panel = new CBitmap(101);
    frame->setBackground(panel);
    panel->forget();
    auto* strip = new CBitmap(105);
    auto* kick = new CBitmap(106);

    // The knob at three values; the middle one is the one dragged.
    const float values[] = {0.1f, kDragStart, 0.9f};
    const CRect knobRects[] = {CRect(40, 20, 80, 60), CRect(140, 20, 180, 60), CRect(40, 80, 80, 120)};
    TimedKnob* dragged = nullptr;
    for (int i = 0; i < 3; i++) {
        auto* knob = place(frame, new TimedKnob(knobRects[i], nullptr, i, 97, 40, strip, CPoint(0, 0)));
        knob->setValue(values[i]);
        knob->setTransparency(true);
        if (i == 1) {
            dragged = knob;
        }
    }
    // The kick button released and, set from outside, pressed.
    place(frame, new CKickButton(CRect(347, 82, 397, 130), nullptr, 9, 48, kick, CPoint(0, 0)));
    auto* pressed = place(frame, new CKickButton(CRect(400, 20, 450, 68), nullptr, 9, 48, kick, CPoint(0, 0)));
    pressed->setValue(0.3f);
    strip->forget();
    kick->forget();

    // The value read-out as the editor shows it.
    auto* readout = place(frame, new CTextLabel(CRect(200, 90, 280, 106), "8.50 Sec."));
    readout->setFont(kNormalFontSmall);
    readout->setFontColor(kWhiteCColor);
    readout->setBackColor(kBlackCColor);
    readout->setFrameColor(kGreyCColor);

    // A menu with the editor's entries, opened under itself.
    auto* menu = place(frame, new ReportingMenu(CRect(300, 132, 460, 150), nullptr, 1005, nullptr, nullptr,
                                                k3DIn | kCheckStyle | kMultipleCheckStyle));
    menu->setFont(kNormalFont);
    menu->setFontColor(kWhiteCColor);
    menu->setBackColor(kRedCColor);
    menu->setFrameColor(kWhiteCColor);
    menu->setHoriAlign(kLeftText);
    for (const char* entry : {"Parameter: Decay", "MIDI CC#: 21", "-", "MIDI Learn"}) {
        menu->addEntry(entry);
    }
    menu->setCurrent(1);

    int h = kScreenH;
    int v = kScreenV;
    platform::windowSystem().windowScreenOrigin(frame->getSystemWindow(), h, v);
    report("ready %.0f %.0f", h, v);

    const bool finished =
        host.run([&] { editor->idle(); }, [&] { return menu->results.size() >= expected.size(); }, 120000);
    const float dragValue = dragged->getValue();
    const std::vector<std::int32_t> results = menu->results;
    const bool dragOk = dragged->dragged && std::fabs(dragValue - kDragEnd) < 0.011f;

    editor->attach(nullptr);
    delete frame;
    if (!finished) {
        report("timed out");
        return 2;
    }
    return dragOk && results == expected ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "--grab") == 0) {
        return grabScreen(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])) ? 0
                                                                                                                   : 1;
    }
    if (argc < 3 || std::strcmp(argv[1], "--status") != 0) {
        std::fprintf(stderr, "usage: %s --status FILE [RESULT...] | --grab FILE H V WIDTH HEIGHT\n", argv[0]);
        return 64;
    }
    std::vector<std::int32_t> expected;
    for (int i = 3; i < argc; i++) {
        expected.push_back(std::atoi(argv[i]));
    }
    if (expected.empty()) {
        expected.push_back(3);
    }
    statusFile = std::fopen(argv[2], "wb");  // plain \n: a shell script reads it
    if (statusFile == nullptr) {
        return 64;
    }
    const int code = runScene(expected);
    std::fclose(statusFile);
    return code;
}
