// A gesture on the panel gives the same result however the window system
// hands the press over: at once (the Windows message dispatch), queued until
// the next pump (X11), or late, after an idle pass has already seen the button
// down (a busy or emulated machine). The kick button must light while held
// over it, go dark when the pointer leaves, and the host must see Kick change
// inside the gesture's begin and end edit; a knob drag is run the same way.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/CControl.h"
#include "tests/editor/EditorFixture.h"

namespace {

enum class Delivery { kAtOnce, kAtNextPump, kAfterAPass };

const char* deliveryName(Delivery delivery) {
    switch (delivery) {
        case Delivery::kAtOnce:
            return "press delivered at once";
        case Delivery::kAtNextPump:
            return "press queued until the pump";
        case Delivery::kAfterAPass:
            return "a pass sees the button down before the press";
    }
    return "";
}

// A stretch of the gesture: the pointer held at (h, v) with the left button
// down for long enough that several idle passes run and repaint.
struct Phase {
    int h;
    int v;
    float parameter;  // the parameter's value at the end of the stretch
    int lit;          // kick button: 1 lit, 0 dark; -1 not checked
};

struct Gesture {
    const char* name;
    ParameterIndex index;
    int pressH;
    int pressV;
    std::vector<Phase> phases;
    float valueAtBegin;
    float valueAtEnd;
    float valueAfter;  // after the release and one more pass
};

constexpr int kPollsPerPhase = 400;

class EditorGestureOrderTest : public EditorFixture {
protected:
    // The kick button's picture, as a sum over its inside.
    std::uint64_t kickPicture() {
        std::uint64_t sum = 0;
        for (int v = 84; v < 129; ++v) {
            for (int h = 349; h < 396; ++h) {
                const std::uint32_t pixel = headless.pixel(panelWindow(), h, v);
                sum += (pixel & 0xFF) + ((pixel >> 8) & 0xFF) * 3 + ((pixel >> 16) & 0xFF) * 7;
            }
        }
        return sum;
    }

    std::uint64_t pictureForKick(float value) {
        plugin->setParameter(kKick, value);
        idle();
        return kickPicture();
    }

    // Presses the left button at the gesture's point; script() queues what
    // the mouse loop sees from the press on.
    void deliver(Delivery delivery, const Gesture& gesture, const std::function<void()>& script) {
        switch (delivery) {
            case Delivery::kAtOnce:
                script();
                headless.press(panelWindow(), gesture.pressH, gesture.pressV, kLButton);
                break;
            case Delivery::kAtNextPump:
                pointAt(gesture.pressH, gesture.pressV, kLButton);
                headless.postPress(panelWindow(), gesture.pressH, gesture.pressV, kLButton);
                script();
                idle();
                break;
            case Delivery::kAfterAPass:
                pointAt(gesture.pressH, gesture.pressV, kLButton);
                idle(2);
                script();
                headless.press(panelWindow(), gesture.pressH, gesture.pressV, kLButton);
                break;
        }
    }
};

TEST_F(EditorGestureOrderTest, SameResultWhateverTheOrderOfPressAndPass) {
    const std::vector<Gesture> gestures = {
        {"kick button", kKick, 372, 100,
         {{372, 100, 0.5f, 1}, {300, 40, 0.5f, 0}, {380, 110, 0.5f, 1}, {372, 100, 0.5f, 1}}, 0.0f, 0.0f, 0.0f},
        {"Decay drag", kDecay, 320, 100, {{320, 70, 0.65f, -1}, {320, 50, 0.75f, -1}}, 0.5f, 0.75f, 0.75f},
    };
    for (const Delivery delivery : {Delivery::kAtOnce, Delivery::kAtNextPump, Delivery::kAfterAPass}) {
        for (const Gesture& gesture : gestures) {
            SCOPED_TRACE(std::string(gesture.name) + ", " + deliveryName(delivery));
            plugin = makePlugin();
            EditorHost::reset();
            openEditor();
            pointAt(100, 150);
            const std::uint64_t lit = pictureForKick(0.3f);
            const std::uint64_t dark = pictureForKick(0.0f);
            ASSERT_NE(lit, dark);
            EditorHost::reset();

            std::vector<platform::HeadlessWindowSystem::Step> steps;
            for (const Phase& phase : gesture.phases) {
                steps.insert(steps.end(), kPollsPerPhase, {phase.h, phase.v, kLButton});
            }
            steps.push_back({gesture.phases.back().h, gesture.phases.back().v, 0});
            // What each stretch looks like on its last poll.
            const std::size_t total = steps.size();
            std::vector<float> parameterSeen(gesture.phases.size(), -1.0f);
            std::vector<std::uint64_t> pictureSeen(gesture.phases.size(), 0);
            const auto probe = [&] {
                const std::size_t taken = total - headless.pendingSteps();
                if (taken == 0 || taken % kPollsPerPhase != 0 || taken / kPollsPerPhase > gesture.phases.size()) {
                    return;
                }
                const std::size_t phase = taken / kPollsPerPhase - 1;
                parameterSeen[phase] = plugin->getParameter(gesture.index);
                pictureSeen[phase] = kickPicture();
            };
            deliver(delivery, gesture, [&] {
                headless.queueSteps(steps);
                headless.setPollHook(probe);
            });
            headless.setPollHook(nullptr);
            ASSERT_EQ(headless.pendingSteps(), 0u) << "the gesture ran to its release";

            for (std::size_t i = 0; i < gesture.phases.size(); ++i) {
                SCOPED_TRACE("stretch " + std::to_string(i));
                EXPECT_EQ(parameterSeen[i], gesture.phases[i].parameter);
                if (gesture.phases[i].lit >= 0) {
                    EXPECT_EQ(pictureSeen[i], gesture.phases[i].lit == 1 ? lit : dark);
                }
            }
            const std::vector<EditRequest> edits = {{true, gesture.index}, {false, gesture.index}};
            EXPECT_EQ(EditorHost::edits(), edits);
            EXPECT_EQ(EditorHost::valuesAtEdits(), (std::vector<float>{gesture.valueAtBegin, gesture.valueAtEnd}));
            idle();
            EXPECT_EQ(plugin->getParameter(gesture.index), gesture.valueAfter);
            EXPECT_EQ(kickPicture(), dark);
            closeEditor();
        }
    }
}

}  // namespace
