// A control's mouse loop ends when what it runs in goes away under it, with
// the button still held: the host destroys the window, or the frame takes the
// control away. The edit bracket still closes, and nothing is used after it
// is gone (the sanitizer builds watch for that).
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "ControlFixture.h"
#include "gui/CAnimKnob.h"
#include "gui/CKickButton.h"

namespace controls_test {
namespace {

enum class Ending { kWindowDestroyed, kControlRemoved };
enum class Kind { kKnob, kKickButton };

class MouseLoopEndTest : public ControlFixture, public ::testing::WithParamInterface<std::tuple<Kind, Ending>> {};

TEST_P(MouseLoopEndTest, TheLoopEndsWhenItsWindowOrItsControlGoes) {
    const auto [kind, ending] = GetParam();
    CControl* control = nullptr;
    CPoint press;
    if (kind == Kind::kKnob) {
        auto* strip = new RecordingBitmap(40, 3880);
        control = add(new CAnimKnob(CRect(100, 40, 140, 80), &listener, 7, 97, 40, strip, CPoint(0, 0)));
        strip->forget();
        press = CPoint(120, 60);
    } else {
        auto* picture = new RecordingBitmap(50, 96);
        control = add(new CKickButton(CRect(347, 82, 397, 130), &listener, 9, 48, picture, CPoint(0, 0)));
        picture->forget();
        press = CPoint(372, 100);
    }
    const std::int32_t tag = control->getTag();
    int polls = 0;
    headless.setPollHook([&] {
        if (++polls != 5) {
            return;
        }
        if (ending == Ending::kWindowDestroyed) {
            headless.destroyHostWindow(host);
        } else {
            frame->removeView(control);  // destroys it once the loop lets go
        }
    });
    // The button is never released: only the ending stops the loop.
    headless.queueSteps({{press.h, press.v, kLButton}, {press.h, press.v - 30, kLButton}});
    headless.press(window, press.h, press.v, kLButton);
    headless.setPollHook(nullptr);
    char begin[16];
    char end[16];
    std::snprintf(begin, sizeof begin, "b%d", static_cast<int>(tag));
    std::snprintf(end, sizeof end, "e%d", static_cast<int>(tag));
    EXPECT_EQ(editor->log, (std::vector<std::string>{begin, end}));
    if (ending == Ending::kWindowDestroyed) {
        EXPECT_FALSE(frame->isOpen());
    } else {
        EXPECT_EQ(frame->getNbViews(), 0);
    }
    if (kind == Kind::kKickButton && ending == Ending::kWindowDestroyed) {
        ASSERT_FALSE(listener.notifications.empty());
        EXPECT_EQ(listener.notifications.back().value, 0.0f) << "the button ends released";
    }
}

INSTANTIATE_TEST_SUITE_P(KnobAndKickButton, MouseLoopEndTest,
                         ::testing::Combine(::testing::Values(Kind::kKnob, Kind::kKickButton),
                                            ::testing::Values(Ending::kWindowDestroyed, Ending::kControlRemoved)));

}  // namespace
}  // namespace controls_test
