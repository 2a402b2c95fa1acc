// The idle pass: description line, learn prompt, value read-out timeout and
// the kick button's strength.
#include <algorithm>
#include <vector>

#include "gui/CControl.h"
#include "gui/CFrame.h"
#include "gui/CTextLabel.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/CountedAllocations.h"

namespace {

class EditorIdleTest : public EditorFixture {
protected:
    float kickHeldAt(int h);
};

TEST_F(EditorIdleTest, DescriptionFollowsThePointer) {
    struct Case {
        int h, v;
        const char* text;
    };
    const Case cases[] = {
        {420, 100, "Spring vibration dampening factor"},  // Damp
        {80, 40, "Input signal level"},                   // the input knob's right edge column
        {40, 60, "Input signal level"},                   // its bottom-left corner
        {81, 40, ""},                                     // one pixel further
        {372, 100, "Kick me!"},
        {100, 150, ""},  // the empty strip at the bottom
        {240, 60, "Average timbre and sound colour"},
        {320, 90, "Total decay time"},
    };
    openEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        pointAt(c.h, c.v);
        idle();
        EXPECT_EQ(descriptionText(), c.text);
        EXPECT_EQ(editor().getDescriptionLabel()->getValue(), c.text[0] != '\0' ? 1.0f : 0.0f);
    }
}

TEST_F(EditorIdleTest, LearnPromptWhileWaitingForAController) {
    openEditor();
    pointAt(100, 150);
    plugin->startMidiLearn(kDecay);
    idle();
    EXPECT_EQ(descriptionText(), "Waiting for incoming MIDI data...");
    pointAt(320, 100);
    idle();
    EXPECT_EQ(descriptionText(), "Total decay time") << "a control's description wins over the prompt";
    pointAt(100, 150);
    plugin->cancelMidiLearn();
    idle();
    EXPECT_EQ(descriptionText(), "");
}

TEST_F(EditorIdleTest, ValueReadOutGoesAfterTheSeventyFirstPass) {
    openEditor();
    pointAt(100, 150);
    headless.wheel(panelWindow(), 320, 100, 1.0f);  // Decay up one notch
    ASSERT_TRUE(editor().isValueLabelShown());
    EXPECT_TRUE(frame()->isChild(editor().getValueLabel()));
    EXPECT_EQ(frame()->getView(12), editor().getValueLabel()) << "drawn above everything";
    idle(70);
    EXPECT_TRUE(editor().isValueLabelShown());
    idle();
    EXPECT_FALSE(editor().isValueLabelShown());
    EXPECT_FALSE(frame()->isChild(editor().getValueLabel()));
    headless.wheel(panelWindow(), 320, 100, 1.0f);
    EXPECT_TRUE(frame()->isChild(editor().getValueLabel())) << "shown again by the next change";
}

// Holds the left button on the kick button at (h, 100) for a while (the mouse
// loop's idle passes run meanwhile), releases it there and answers the largest
// Kick seen while held.
float EditorIdleTest::kickHeldAt(int h) {
    std::vector<platform::HeadlessWindowSystem::Step> steps(300, {h, 100, kLButton});
    steps.push_back({h, 100, 0});
    headless.queueSteps(steps);
    float largest = 0.0f;
    headless.setPollHook([&] { largest = std::max(largest, plugin->getParameter(kKick)); });
    headless.press(panelWindow(), h, 100, kLButton);
    headless.setPollHook(nullptr);
    return largest;
}

TEST_F(EditorIdleTest, KickStrengthFromWhereTheButtonIsPressed) {
    struct Case {
        int h;
        float kick;
    };
    const Case cases[] = {{347, 0.0f}, {372, 0.5f}, {397, 1.0f}, {360, static_cast<float>(13 * double(0.02f))}};
    openEditor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        EXPECT_EQ(kickHeldAt(c.h), c.kick);
        EXPECT_EQ(plugin->getParameter(kKick), 0.0f) << "released over the button";
    }
}

TEST_F(EditorIdleTest, HeldKickKicksOnceAndModifiersDoNot) {
    openEditor();
    // The pointer moves over the button while held: the first strength stays.
    std::vector<platform::HeadlessWindowSystem::Step> steps(150, {372, 100, kLButton});
    steps.insert(steps.end(), 150, {390, 100, kLButton});
    steps.push_back({390, 100, 0});
    headless.queueSteps(steps);
    float endOfFirst = -1.0f;
    float endOfSecond = -1.0f;
    headless.setPollHook([&] {
        if (headless.pendingSteps() == 151) {
            endOfFirst = plugin->getParameter(kKick);
        } else if (headless.pendingSteps() == 1) {
            endOfSecond = plugin->getParameter(kKick);
        }
    });
    headless.press(panelWindow(), 372, 100, kLButton);
    headless.setPollHook(nullptr);
    EXPECT_EQ(endOfFirst, 0.5f);
    EXPECT_EQ(endOfSecond, 0.5f) << "holding does not kick again";

    // A press with Shift held: no kick, and a kick still up is taken back.
    plugin->setParameter(kKick, 0.3f);
    headless.press(panelWindow(), 390, 100, kLButton | kShift);
    EXPECT_EQ(plugin->getParameter(kKick), 0.0f) << "Shift held";
    pointAt(390, 100, kLButton);
    idle(3);
    EXPECT_EQ(plugin->getParameter(kKick), 0.0f) << "the button down with no press that reached the panel";

    // Released away from the button: nothing resets Kick while the pointer is away.
    steps.assign(300, {372, 100, kLButton});
    steps.push_back({100, 150, 0});
    headless.queueSteps(steps);
    headless.press(panelWindow(), 372, 100, kLButton);
    idle(3);
    EXPECT_EQ(plugin->getParameter(kKick), 0.5f);
    EXPECT_EQ(editor().getControl(kKick)->getValue(), 0.5f) << "the button lights while Kick is not 0";
    pointAt(372, 100, 0);
    idle();
    EXPECT_EQ(plugin->getParameter(kKick), 0.0f) << "back over the button with no button held";
}

TEST_F(EditorIdleTest, IdleWithNothingChangingDrawsAndAllocatesNothing) {
    openEditor();
    pointAt(320, 100);
    idle(2);
    EXPECT_FALSE(frame()->isDirty());
    const long allocations = countedAllocations();
    idle(10);
    EXPECT_EQ(countedAllocations(), allocations);
    EXPECT_FALSE(frame()->isDirty());
    plugin->setParameter(kDecay, 0.9f);
    EXPECT_FALSE(frame()->isDirty()) << "nothing moves until the next pass";
    idle();
    EXPECT_EQ(editor().getControl(kDecay)->getValue(), 0.9f);
    EXPECT_FALSE(editor().isValueLabelShown()) << "a change from the host shows no read-out";
}

}  // namespace
