#pragma once
// A frame in a headless window with an editor that records edit brackets and
// a listener that records notifications, for the controls' tests. The
// pointer, the buttons and the clock come from the test's script.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gui/AEffGUIEditor.h"
#include "gui/CBitmap.h"
#include "gui/CControl.h"
#include "gui/CControlListener.h"
#include "gui/CFrame.h"
#include "host/AudioEffectX.h"
#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessWindowSystem.h"

namespace controls_test {

class SilentEffect : public AudioEffectX {
public:
    SilentEffect() : AudioEffectX(nullptr, 1, 10) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

// Edit brackets as the host would see them: "b<tag>" and "e<tag>".
class RecordingEditor : public AEffGUIEditor {
public:
    explicit RecordingEditor(AudioEffect* owner) : AEffGUIEditor(owner) {}
    void beginEdit(VstInt32 index) override { log.push_back(entry('b', index)); }
    void endEdit(VstInt32 index) override { log.push_back(entry('e', index)); }
    void attach(CFrame* newFrame) { frame = newFrame; }
    std::vector<std::string> log;

private:
    static std::string entry(char kind, VstInt32 index) {
        char text[16];
        std::snprintf(text, sizeof text, "%c%d", kind, static_cast<int>(index));
        return text;
    }
};

struct Notification {
    std::int32_t tag;
    float value;
    bool operator==(const Notification&) const = default;
};

class RecordingListener : public CControlListener {
public:
    void valueChanged(CDrawContext*, CControl* control) override {
        notifications.push_back({control->getTag(), control->getValue()});
        if (markDirty) {
            control->setDirty(true);  // as the editor does with every control
        }
    }
    std::int32_t controlModifierClicked(CDrawContext*, CControl*, std::int32_t buttons) override {
        modifierClicks.push_back(buttons);
        return modifierAnswer;
    }
    std::vector<Notification> notifications;
    std::vector<std::int32_t> modifierClicks;
    std::int32_t modifierAnswer = 0;
    bool markDirty = false;
};

// A picture that draws nothing and remembers where it was asked to draw from.
class RecordingBitmap : public CBitmap {
public:
    RecordingBitmap(std::int32_t w, std::int32_t h) {
        width = w;
        height = h;
    }
    void draw(CDrawContext*, CRect& rect, const CPoint& offset) override { record("draw", rect, offset); }
    void drawTransparent(CDrawContext*, CRect& rect, const CPoint& offset) override {
        record("transparent", rect, offset);
    }
    void drawAlphaBlend(CDrawContext*, CRect& rect, const CPoint& offset, std::uint8_t alpha) override {
        record("alpha" + std::to_string(alpha), rect, offset);
    }
    struct Call {
        std::string how;
        CRect rect;
        CPoint source;
    };
    std::vector<Call> calls;

private:
    void record(const std::string& how, const CRect& rect, const CPoint& source) {
        calls.push_back({how, rect, source});
    }
};

class ControlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 160;

    void SetUp() override {
        platform::setWindowSystem(&headless);
        host = headless.createHostWindow(kWidth, kHeight);
        editor = new RecordingEditor(&effect);
        editor->setKnobMode(kLinearMode);
        frame = new CFrame(CRect(0, 0, kWidth, kHeight), host, editor);
        editor->attach(frame);
        window = headless.childOf(host);
        headless.expose(window);
    }
    void TearDown() override {
        editor->attach(nullptr);
        delete frame;
        platform::setWindowSystem(nullptr);
    }

    // Adds a view to the frame, which releases both its references (the
    // creator's and its own) when it removes or destroys it.
    template <typename View>
    View* add(View* view) {
        frame->addView(view);
        return view;
    }
    // Edit brackets that open and close in turn, each with the same tag.
    static bool balanced(const std::vector<std::string>& log) {
        for (std::size_t i = 0; i < log.size(); i++) {
            const char expected = i % 2 == 0 ? 'b' : 'e';
            if (log[i][0] != expected || (i % 2 == 1 && log[i].substr(1) != log[i - 1].substr(1))) {
                return false;
            }
        }
        return log.size() % 2 == 0;
    }

    using Step = platform::HeadlessWindowSystem::Step;
    // A gesture: pressed at the first point with the given buttons, moved
    // through the others, released at the last. The control sees every
    // point (the last one is held for one more poll, because a loop reads
    // the pointer one poll after the buttons).
    void gesture(const std::vector<CPoint>& points, int buttons) {
        drainSteps();
        std::vector<Step> steps;
        for (const CPoint& p : points) {
            steps.push_back({p.h, p.v, buttons});
        }
        steps.push_back({points.back().h, points.back().v, buttons});
        steps.push_back({points.back().h, points.back().v, 0});
        headless.queueSteps(steps);
        headless.press(window, points.front().h, points.front().v, buttons);
    }
    // Steps a gesture left unread (one that ended early) go away.
    void drainSteps() {
        while (headless.pendingSteps() > 0) {
            headless.mouseButtons();
        }
        headless.setButtons(0);
    }
    // The press is the first step; the frame's own read of the buttons takes it.
    void script(const std::vector<Step>& steps) {
        drainSteps();
        headless.queueSteps(steps);
        headless.press(window, steps.front().h, steps.front().v, steps.front().buttons);
    }

    platform::HeadlessWindowSystem headless;
    SilentEffect effect;
    RecordingEditor* editor = nullptr;  // owned by the effect
    CFrame* frame = nullptr;
    platform::NativeWindow host = nullptr;
    platform::NativeWindow window = nullptr;
    RecordingListener listener;
};

}  // namespace controls_test
