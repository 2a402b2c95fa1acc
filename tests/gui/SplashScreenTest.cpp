// The about hot spot: which clicks put the picture up and take it away, what
// the listener hears, and how the picture is drawn.
#include "ControlFixture.h"
#include "gui/CSplashScreen.h"

namespace controls_test {
namespace {

// The splash's own rectangle. The cases press at (200,110), inside it, and at (300,110), which
// lies past its right edge at 288.
const CRect kHotSpot(188, 105, 288, 135);
// The picture is shown over the whole 480×160 area, so (479,159) is its last pixel and (20,20) and
// (60,40) fall on it.
const CRect kPanel(0, 0, 480, 160);

class SplashScreenTest : public ControlFixture {
protected:
    // The test's reference from new is released once the splash is built. The pointer is still
    // kept so the recorded draw calls can be read later.
    void SetUp() override {
        ControlFixture::SetUp();
        picture = new RecordingBitmap(480, 160);
        splash = add(new CSplashScreen(kHotSpot, &listener, 1002, picture, kPanel, CPoint(0, 0)));
        picture->forget();
        splash->setTransparency(true);
    }
    // Pending steps are drained before the press. The button state is then reset to zero so no
    // button still reads as held in the next case.
    void click(int h, int v, int buttons) {
        drainSteps();
        headless.press(window, h, v, buttons);
        headless.setButtons(0);
    }
    RecordingBitmap* picture = nullptr;
    CSplashScreen* splash = nullptr;
};

// The cases run in order and share the splash's state. Each one starts where the last left off:
// the third raises the picture (value 1, tag 1002 heard with 1.0), the right click leaves it up,
// and the next left click anywhere takes it down.
TEST_F(SplashScreenTest, ALeftClickShowsThePictureAndAnotherTakesItAway) {
    struct Click {
        const char* name;
        CPoint where;
        int buttons;
        float value;  // afterwards
        bool up;      // a modal view on the frame
        // Each (tag, value) pair the listener should receive during this click alone.
        std::vector<Notification> heard;
    };
    const Click clicks[] = {
        {"right click on the hot spot", {200, 110}, kRButton, 0.0f, false, {}},
        {"left click beside it", {300, 110}, kLButton, 0.0f, false, {}},
        {"left click on it", {200, 110}, kLButton, 1.0f, true, {{1002, 1.0f}}},
        {"right click on the picture", {20, 20}, kRButton, 1.0f, true, {}},
        {"left click on a control under it", {60, 40}, kLButton, 0.0f, false, {{1002, 0.0f}}},
        {"Shift+left click on it", {200, 110}, kLButton | kShift, 1.0f, true, {{1002, 1.0f}}},
        {"left click at the picture's far corner", {479, 159}, kLButton, 0.0f, false, {{1002, 0.0f}}},
    };
    for (const Click& s : clicks) {
        // Cleared per case so the comparison covers only this click's notifications.
        listener.notifications.clear();
        click(s.where.h, s.where.v, s.buttons);
        EXPECT_EQ(splash->getValue(), s.value) << s.name;
        EXPECT_EQ(frame->getModalView() != nullptr, s.up) << s.name;
        EXPECT_EQ(listener.notifications, s.heard) << s.name;
        // With the picture down, the splash must be the frame's only view again.
        if (!s.up) {
            EXPECT_EQ(frame->getNbViews(), 1) << s.name;
        }
    }
    // Only the Shift click is recorded as a modifier click; the plain left clicks are not.
    EXPECT_EQ(listener.modifierClicks, (std::vector<std::int32_t>{kLButton | kShift}));
    // The wheel over the hot spot, with the picture down, must not raise it.
    headless.wheel(window, 200, 110, 1.0f);
    EXPECT_EQ(splash->getValue(), 0.0f);
}

// Once raised, the next idle draws the picture. Its last recorded call is an alpha-255 blend over
// the whole panel from source (0,0). Taking the picture down must then leave the frame dirty.
TEST_F(SplashScreenTest, ThePictureIsBlendedOverThePanelAndTakenAwayWithAFullRepaint) {
    click(200, 110, kLButton);
    picture->calls.clear();
    frame->idle();
    ASSERT_FALSE(picture->calls.empty());
    EXPECT_EQ(picture->calls.back().how, "alpha255");
    EXPECT_EQ(picture->calls.back().rect, kPanel);
    EXPECT_EQ(picture->calls.back().source, CPoint(0, 0));
    // Cleared so the dirty check reflects only the closing click.
    frame->setDirty(false);
    click(20, 20, kLButton);
    EXPECT_TRUE(frame->isDirty());
}

// Another modal view occupies the frame, so the raise is refused. The value stays 0 and the next
// click starts again from down.
TEST_F(SplashScreenTest, ARefusedPictureLeavesTheValueForTheNextClick) {
    auto* other = new CView(CRect(0, 0, 10, 10));
    ASSERT_TRUE(frame->setModalView(other));
    click(200, 110, kLButton);  // the modal view takes no press outside itself
    EXPECT_EQ(splash->getValue(), 0.0f);
    frame->setModalView(nullptr);
    other->forget();
    // A splash without a frame: up in value only, then silently down.
    CSplashScreen loose(kHotSpot, &listener, 5, picture, kPanel, CPoint(0, 0));
    CPoint where(200, 110);
    loose.mouse(nullptr, where, kLButton);
    EXPECT_EQ(loose.getValue(), 1.0f);
    loose.mouse(nullptr, where, kLButton);
    EXPECT_EQ(loose.getValue(), 0.0f);
    EXPECT_TRUE(listener.notifications.empty());
}

// The test ends with the picture still up, so the frame is destroyed while the modal view is set.
TEST_F(SplashScreenTest, ClosingTheFrameWithThePictureUpReleasesIt) {
    click(200, 110, kLButton);
    ASSERT_NE(frame->getModalView(), nullptr);
    // TearDown destroys the frame; the sanitizer build checks nothing leaks.
}

}  // namespace
}  // namespace controls_test
