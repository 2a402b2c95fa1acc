// Knobs: the frame shown for a value, the drag modes, the default click, the
// wheel and the arrow keys, the edit bracket, the dirty rule, bad values and
// bad strips, and the mouse loop's ending when the frame goes away.
#include <cmath>
#include <limits>

#include "ControlFixture.h"
#include "gui/CAnimKnob.h"
#include "gui/CDrawContext.h"
#include "gui/COffscreenContext.h"

namespace controls_test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const CRect kKnobRect(100, 40, 140, 80);  // centre (120, 60)
const CPoint kPress(120, 60);

class KnobTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        strip = new RecordingBitmap(40, 3880);
        knob = add(new CAnimKnob(kKnobRect, &listener, 7, 97, 40, strip, CPoint(0, 0)));
        strip->forget();
        knob->setDefaultValue(0.5f);
    }
    // Strip row of the frame a draw picks.
    std::int32_t drawnRow() {
        strip->calls.clear();
        knob->draw(nullptr);
        EXPECT_EQ(strip->calls.size(), 1u);
        return strip->calls.empty() ? -1 : strip->calls.back().source.v;
    }
    float lastNotified() const { return listener.notifications.empty() ? kNaN : listener.notifications.back().value; }
    RecordingBitmap* strip = nullptr;
    CAnimKnob* knob = nullptr;
};

TEST_F(KnobTest, ValueSelectsTheFrameOfTheStrip) {
    struct Case {
        float value;
        std::int32_t frame;
    };
    const Case cases[] = {
        {0.0f, 0},  {0.5f, 48}, {0.25f, 24}, {0.0104f, 0}, {1.0f / 96.0f, 1}, {0.999f, 95}, {1.0f, 96},
        {-0.5f, 0}, {1.5f, 96}, {kNaN, 0},   {kInf, 96},   {-kInf, 0},        {-0.0f, 0},
    };
    for (const Case& c : cases) {
        knob->setValue(c.value);
        EXPECT_EQ(drawnRow(), c.frame * 40) << "value " << c.value;
    }
    knob->setTransparency(true);
    knob->setValue(0.5f);
    drawnRow();
    EXPECT_EQ(strip->calls.back().how, "transparent");
    EXPECT_EQ(strip->calls.back().rect, kKnobRect);
}

TEST_F(KnobTest, BadStripsNeverPointOutsideThePicture) {
    struct Strip {
        std::int32_t frames;
        std::int32_t height;
    };
    const Strip strips[] = {{0, 40}, {1, 40}, {97, 0}, {97, -40}, {-3, 40}, {2, 40}};
    const float values[] = {0.0f, 0.5f, 1.0f, 7.0f, -7.0f, kNaN, kInf};
    for (const Strip& s : strips) {
        auto* bad = add(new CAnimKnob(CRect(0, 0, 40, 40), &listener, 1, s.frames, s.height, strip, CPoint()));
        const std::int32_t last = s.frames > 1 && s.height > 0 ? (s.frames - 1) * s.height : 0;
        for (float v : values) {
            bad->setValue(v);
            strip->calls.clear();
            bad->draw(nullptr);
            ASSERT_EQ(strip->calls.size(), 1u);
            EXPECT_GE(strip->calls[0].source.v, 0) << s.frames << "x" << s.height << " at " << v;
            EXPECT_LE(strip->calls[0].source.v, last) << s.frames << "x" << s.height << " at " << v;
        }
    }
    // Frame count from the picture with a view of no height.
    auto* flat = add(new CAnimKnob(CRect(0, 0, 40, 0), &listener, 1, strip, CPoint()));
    flat->setValue(1.0f);
    flat->draw(nullptr);
    EXPECT_EQ(strip->calls.back().source.v, 0);
}

TEST_F(KnobTest, LinearDragsFollowThePointer) {
    struct Case {
        const char* name;
        float start;
        int buttons;
        std::vector<CPoint> moves;  // offsets from the press point
        float expected;
    };
    const Case cases[] = {
        {"100 up", 0.2f, kLButton, {{0, -100}}, 0.7f},
        {"100 up with Shift", 0.2f, kLButton | kShift, {{0, -100}}, 0.2f + 100.0f / 300.0f},
        {"100 right", 0.2f, kLButton, {{100, 0}}, 0.7f},
        {"right and down cancel", 0.5f, kLButton, {{50, 50}}, 0.5f},
        {"300 up pins at the top", 0.8f, kLButton, {{0, -300}}, 1.0f},
        {"back down to 41 above", 0.8f, kLButton, {{0, -300}, {0, -41}}, 1.0f},
        {"back down to 39 above", 0.8f, kLButton, {{0, -300}, {0, -39}}, 0.995f},
        {"far below pins at the bottom", 0.3f, kLButton, {{0, 500}}, 0.0f},
    };
    for (const Case& c : cases) {
        knob->setValue(c.start);
        listener.notifications.clear();
        editor->log.clear();
        std::vector<CPoint> points{kPress};
        for (const CPoint& m : c.moves) {
            points.push_back(CPoint(kPress.h + m.h, kPress.v + m.v));
        }
        gesture(points, c.buttons);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-5) << c.name;
        EXPECT_NEAR(lastNotified(), c.expected, 1e-5) << c.name;
        EXPECT_EQ(editor->log, (std::vector<std::string>{"b7", "e7"})) << c.name;
    }
}

TEST_F(KnobTest, ShiftInTheMiddleOfADragChangesTheSpeedWithoutAJump) {
    knob->setValue(0.2f);
    // A loop turn sees the buttons of its own poll and the pointer of the
    // poll before: Shift is noticed at 50 up and let go at 90 up.
    const std::vector<Step> steps = {
        {120, 60, kLButton},            // the press
        {120, 10, kLButton},            // at the press point: 0.2
        {120, 0, kLButton | kShift},    // 50 up, Shift now: 0.45 either way
        {120, -30, kLButton | kShift},  // 60 up: 10 fine pixels more, 0.4833
        {120, -40, kLButton},           // 90 up, Shift gone: 30 fine pixels more, 0.5833
        {120, -40, kLButton},           // 100 up: 10 plain pixels more, 0.6333
        {120, -40, 0},
    };
    std::vector<float> seen;
    headless.setPollHook([&] { seen.push_back(knob->getValue()); });
    script(steps);
    headless.setPollHook(nullptr);
    const float expected[] = {0.2f, 0.45f, 0.48333333f, 0.58333333f, 0.63333333f};
    std::size_t next = 0;
    for (float v : seen) {
        if (next < std::size(expected) && std::fabs(v - expected[next]) < 1e-5f) {
            next++;
        }
        // Never a value off the path between the checkpoints.
        EXPECT_LE(v, 0.63333333f + 1e-5f);
        EXPECT_GE(v, 0.2f - 1e-5f);
    }
    EXPECT_EQ(next, std::size(expected));
    EXPECT_NEAR(knob->getValue(), 0.63333333f, 1e-5);
}

TEST_F(KnobTest, CircularDragFollowsTheAngleAndPinsAcrossTheDeadZone) {
    editor->setKnobMode(kCircularMode);
    struct Point {
        CPoint where;  // relative to the knob's top-left corner
        float expected;
    };
    // The sweep runs clockwise from 225 degrees (0) to -45 degrees (1), so
    // a direction of d degrees means (225 - d) / 270.
    const float rightOfTop = (225.0f - 78.690068f) / 270.0f;  // atan2(20, 4)
    const Point path[] = {
        {{40, 20}, 225.0f / 270.0f},  // right
        {{24, 39}, 1.0f},             // into the dead zone on the maximum's side
        {{16, 39}, 1.0f},             // across to the minimum's side: still pinned
        {{0, 20}, 1.0f},              // left (45 / 270): more than half the range away
        {{24, 0}, rightOfTop},        // near the top: within half the range again
    };
    knob->setValue(0.1f);
    std::vector<CPoint> points;
    for (const Point& p : path) {
        points.push_back(CPoint(kKnobRect.left + p.where.h, kKnobRect.top + p.where.v));
    }
    std::vector<float> seen;
    headless.setPollHook([&] { seen.push_back(knob->getValue()); });
    gesture(points, kLButton);
    headless.setPollHook(nullptr);
    // The first turn already moves the value to the pressed angle.
    std::size_t next = 0;
    for (float v : seen) {
        if (next < std::size(path) && std::fabs(v - path[next].expected) < 1e-4f) {
            next++;
        }
    }
    EXPECT_EQ(next, std::size(path));
    EXPECT_NEAR(knob->getValue(), rightOfTop, 1e-4);
}

TEST_F(KnobTest, AltSwapsLinearAndCircular) {
    for (int mode : {kLinearMode, kCircularMode}) {
        editor->setKnobMode(mode);
        for (int alt : {0, int{kAlt}}) {
            knob->setValue(0.1f);
            // Pressed at the top centre: circular jumps to the middle, linear stays.
            gesture({CPoint(120, 40)}, kLButton | alt);
            const bool circular = (mode == kCircularMode) != (alt != 0);
            EXPECT_NEAR(knob->getValue(), circular ? 0.5f : 0.1f, 1e-5) << mode << " " << alt;
        }
    }
}

TEST_F(KnobTest, ControlClickRestoresTheDefault) {
    struct Case {
        int buttons;
        std::int32_t listenerAnswer;
        float expected;
        std::vector<std::string> log;
        std::size_t modifierCalls;
        std::size_t notifications;
    };
    const Case cases[] = {
        {kLButton | kControl, 0, 0.5f, {"b7", "e7"}, 1, 1},
        // An ordinary drag that does not move; the press took the focus away,
        // which marked the knob dirty, so its unchanged value is told once.
        {kLButton | kControl | kShift, 0, 0.2f, {"b7", "e7"}, 1, 1},
        {kLButton | kControl, 1, 0.2f, {}, 1, 0},  // the owner took the click
        {kRButton | kControl, 0, 0.2f, {}, 0, 0},  // no left button: ignored
    };
    for (const Case& c : cases) {
        knob->setValue(0.2f);
        knob->setDirty(false);
        listener.notifications.clear();
        listener.modifierClicks.clear();
        listener.modifierAnswer = c.listenerAnswer;
        editor->log.clear();
        gesture({kPress}, c.buttons);
        EXPECT_FLOAT_EQ(knob->getValue(), c.expected) << c.buttons;
        EXPECT_EQ(editor->log, c.log) << c.buttons;
        EXPECT_EQ(listener.modifierClicks.size(), c.modifierCalls) << c.buttons;
        EXPECT_EQ(listener.notifications.size(), c.notifications) << c.buttons;
    }
}

TEST_F(KnobTest, WheelAndArrowKeysStepAndStopAtTheEnds) {
    struct Case {
        const char* name;
        float start;
        float wheel;  // 0: use the key
        unsigned char key;
        int modifiers;
        float expected;
        bool bracketed;
    };
    const Case cases[] = {
        {"notch up", 0.5f, 1.0f, 0, 0, 0.6f, true},
        {"notch down with Shift", 0.5f, -1.0f, 0, kShift, 0.49f, true},
        {"notch past the top", 0.95f, 1.0f, 0, 0, 1.0f, true},
        {"notch at the top", 1.0f, 1.0f, 0, 0, 1.0f, false},
        {"arrow up", 0.5f, 0.0f, VKEY_UP, 0, 0.6f, true},
        {"arrow right", 0.5f, 0.0f, VKEY_RIGHT, 0, 0.6f, true},
        {"arrow left", 0.5f, 0.0f, VKEY_LEFT, 0, 0.4f, true},
        {"arrow down with Shift", 0.5f, 0.0f, VKEY_DOWN, MODIFIER_SHIFT, 0.49f, true},
        {"arrow past the bottom", 0.05f, 0.0f, VKEY_DOWN, 0, 0.0f, true},
    };
    for (const Case& c : cases) {
        knob->setValue(c.start);
        knob->draw(nullptr);
        listener.notifications.clear();
        editor->log.clear();
        if (c.wheel != 0.0f) {
            headless.setButtons(c.modifiers);
            headless.wheel(window, kPress.h, kPress.v, c.wheel);
            headless.setButtons(0);
        } else {
            VstKeyCode key{0, c.key, static_cast<unsigned char>(c.modifiers)};
            EXPECT_EQ(knob->onKeyDown(key), 1) << c.name;
        }
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-6) << c.name;
        EXPECT_EQ(editor->log.size(), c.bracketed ? 2u : 0u) << c.name;
        EXPECT_EQ(listener.notifications.size(), c.bracketed ? 1u : 0u) << c.name;
    }
    VstKeyCode other{'a', 0, 0};
    EXPECT_EQ(knob->onKeyDown(other), -1);
    knob->setMouseEnabled(false);
    EXPECT_FALSE(knob->onWheel(nullptr, kPress, 1.0f));
}

TEST_F(KnobTest, RepaintsOnlyWhenTheFrameWouldChange) {
    knob->setValue(0.5f);
    knob->draw(nullptr);
    EXPECT_FALSE(knob->isDirty());
    knob->setValue(0.5001f);  // the pointer end moves by less than a pixel
    EXPECT_FALSE(knob->isDirty());
    knob->setValue(0.6f);
    EXPECT_TRUE(knob->isDirty());
    knob->draw(nullptr);
    knob->setDirty(true);
    EXPECT_TRUE(knob->isDirty());
}

TEST_F(KnobTest, RangeChangesKeepTheAnglesUntilTheyAreSetAgain) {
    knob->setValue(0.5f);
    CPoint before;
    knob->valueToPoint(before);
    knob->setMax(2.0f);
    CPoint after;
    knob->valueToPoint(after);
    EXPECT_EQ(after, before);
    knob->setRangeAngle(knob->getRangeAngle());
    knob->valueToPoint(after);
    EXPECT_NE(after, before);
}

TEST_F(KnobTest, BadRangesAndValuesStayDefined) {
    struct Case {
        float vmin;
        float vmax;
        float start;
    };
    const Case cases[] = {{1.0f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.0f, 1.0f, kNaN}, {0.0f, 1.0f, kInf}};
    for (const Case& c : cases) {
        knob->setMin(c.vmin);
        knob->setMax(c.vmax);
        knob->setRangeAngle(knob->getRangeAngle());
        for (int mode : {kLinearMode, kCircularMode}) {
            editor->setKnobMode(mode);
            knob->setValue(c.start);
            gesture({kPress, CPoint(130, 20), CPoint(90, 90)}, kLButton);
            EXPECT_TRUE(std::isfinite(knob->getValue())) << c.vmin << " " << c.vmax << " " << c.start;
            headless.wheel(window, kPress.h, kPress.v, 1.0f);
            EXPECT_TRUE(std::isfinite(knob->getValue()));
            const std::int32_t row = drawnRow();
            EXPECT_GE(row, 0);
            EXPECT_LE(row, 96 * 40);
        }
    }
    knob->setZoomFactor(0.0f);
    knob->setMin(0.0f);
    knob->setMax(1.0f);
    knob->setValue(0.2f);
    editor->setKnobMode(kLinearMode);
    gesture({kPress, CPoint(120, 0)}, kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.5f, 1e-5);  // no zoom: the plain speed
}

// Records the clip and the target of every draw.
class ClipRecordingKnob : public CAnimKnob {
public:
    using CAnimKnob::CAnimKnob;
    void draw(CDrawContext* context) override {
        CRect clip;
        clips.push_back(context->getClipRect(clip));
        targets.push_back(context);
        CAnimKnob::draw(context);
    }
    std::vector<CRect> clips;
    std::vector<CDrawContext*> targets;
};

class CountingView : public CView {
public:
    using CView::CView;
    void draw(CDrawContext* context) override {
        draws++;
        CView::draw(context);
    }
    int draws = 0;
};

TEST_F(KnobTest, ADragRepaintsOnlyTheKnobThroughTheBackBuffer) {
    auto* watched = add(new ClipRecordingKnob(CRect(200, 40, 240, 80), &listener, 3, 97, 40, strip, CPoint()));
    auto* bystander = add(new CView(CRect(300, 40, 340, 80)));
    auto* counter = add(new CountingView(CRect(0, 100, 480, 160)));
    (void)bystander;
    frame->idle();
    watched->clips.clear();
    watched->targets.clear();
    counter->draws = 0;
    std::vector<CPoint> points;
    for (int v = 60; v >= -140; v -= 5) {
        points.push_back(CPoint(220, v));
    }
    gesture(points, kLButton);
    ASSERT_FALSE(watched->clips.empty());
    for (std::size_t i = 0; i < watched->clips.size(); i++) {
        EXPECT_EQ(watched->clips[i], CRect(200, 40, 240, 80));
        EXPECT_EQ(watched->targets[i], static_cast<CDrawContext*>(frame->getBackBuffer()));
    }
    EXPECT_EQ(counter->draws, 0);
    EXPECT_NEAR(watched->getValue(), 1.0f, 1e-6);
}

TEST_F(KnobTest, TheLoopSleepsBetweenIdlePasses) {
    std::vector<CPoint> points;
    for (int i = 0; i < 200; i++) {
        points.push_back(CPoint(120, 60 - i % 7));
    }
    const int sleepsBefore = headless.sleepCalls();
    gesture(points, kLButton);
    // 200 turns, each early one sleeping 4 ms: no turn runs without a rest
    // unless it is the idle pass's turn.
    EXPECT_GT(headless.sleepCalls() - sleepsBefore, 150);
}

TEST_F(KnobTest, PressesArrivingDuringTheLoopWaitForTheIdlePass) {
    int polls = 0;
    bool released = false;
    headless.setPollHook([&] {
        if (++polls == 3) {
            headless.postPress(window, 120, 60, kLButton);
        }
        if (released) {
            headless.setButtons(0);  // the second press is a short click
        }
    });
    gesture({kPress, CPoint(120, 50), CPoint(120, 40)}, kLButton);
    released = true;
    frame->idle();
    headless.setPollHook(nullptr);
    EXPECT_FALSE(editor->log.empty());
    EXPECT_TRUE(balanced(editor->log));
}

}  // namespace
}  // namespace controls_test
