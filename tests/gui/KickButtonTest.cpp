// The kick button: what the listener hears while the button is held, moved
// out and back in, and released; the frame it draws for a value.
#include "ControlFixture.h"
#include "gui/CKickButton.h"

namespace controls_test {
namespace {

const CRect kButtonRect(347, 82, 397, 130);

class KickButtonTest : public ControlFixture {
protected:
    void SetUp() override {
        ControlFixture::SetUp();
        listener.markDirty = true;
        picture = new RecordingBitmap(50, 96);
        button = add(new CKickButton(kButtonRect, &listener, 9, 48, picture, CPoint(0, 0)));
        picture->forget();
    }
    // The values heard, runs of the same value told once.
    std::vector<float> heard() const {
        std::vector<float> values;
        for (const Notification& n : listener.notifications) {
            if (values.empty() || values.back() != n.value) {
                values.push_back(n.value);
            }
        }
        return values;
    }
    RecordingBitmap* picture = nullptr;
    CKickButton* button = nullptr;
};

TEST_F(KickButtonTest, TellsPressMoveOutBackInAndRelease) {
    const CPoint inside(372, 100);
    const CPoint edge(397, 130);  // edges belong to the button
    const CPoint outside(420, 100);
    struct Case {
        const char* name;
        std::vector<CPoint> path;
        int buttons;
        std::vector<float> heard;
    };
    const Case cases[] = {
        {"press and release inside", {inside, inside, inside}, kLButton, {1.0f, 0.0f}},
        {"released on the edge", {inside, edge}, kLButton, {1.0f, 0.0f}},
        {"moved out", {inside, outside}, kLButton, {1.0f, 0.0f}},
        {"out and back in", {inside, outside, inside}, kLButton, {1.0f, 0.0f, 1.0f, 0.0f}},
        // Another button or a modifier with the left one: a single click.
        {"with Shift", {inside, outside}, kLButton | kShift, {1.0f, 0.0f}},
        {"right button", {inside}, kRButton, {}},
    };
    for (const Case& c : cases) {
        listener.notifications.clear();
        editor->log.clear();
        gesture(c.path, c.buttons);
        EXPECT_EQ(heard(), c.heard) << c.name;
        EXPECT_EQ(button->getValue(), 0.0f) << c.name;
        const std::vector<std::string> bracket{"b9", "e9"};
        EXPECT_EQ(editor->log, c.heard.empty() ? std::vector<std::string>{} : bracket) << c.name;
    }
}

TEST_F(KickButtonTest, AReleaseBeforeTheLoopStillKicksOnce) {
    // Pressed and already released when the button looks again.
    headless.queueSteps({{372, 100, kLButton}, {372, 100, 0}});
    headless.press(window, 372, 100, kLButton);
    EXPECT_EQ(heard(), (std::vector<float>{1.0f, 0.0f}));
}

TEST_F(KickButtonTest, AModifierClickTheOwnerTakesDoesNothing) {
    listener.modifierAnswer = 1;
    gesture({CPoint(372, 100)}, kLButton | kShift);
    EXPECT_EQ(listener.modifierClicks, (std::vector<std::int32_t>{kLButton | kShift}));
    EXPECT_TRUE(listener.notifications.empty());
    EXPECT_TRUE(editor->log.empty());
}

TEST_F(KickButtonTest, AnyNonzeroValueDrawsThePressedFrame) {
    struct Case {
        float value;
        std::int32_t row;
    };
    const Case cases[] = {{0.0f, 0}, {0.3f, 48}, {1.0f, 48}, {-0.5f, 0}, {7.0f, 48}};
    for (const Case& c : cases) {
        button->setValue(c.value);
        picture->calls.clear();
        button->draw(nullptr);
        ASSERT_EQ(picture->calls.size(), 1u);
        EXPECT_EQ(picture->calls[0].how, "draw");
        EXPECT_EQ(picture->calls[0].rect, kButtonRect);
        EXPECT_EQ(picture->calls[0].source, CPoint(0, c.row)) << c.value;
        EXPECT_FALSE(button->isDirty());
    }
}

}  // namespace
}  // namespace controls_test
