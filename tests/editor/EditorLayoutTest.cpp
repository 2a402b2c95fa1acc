// The panel the editor builds, and its lifetime across opens and closes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gui/CControl.h"
#include "gui/CFrame.h"
#include "gui/CTextLabel.h"
#include "tests/editor/EditorFixture.h"

namespace {

using EditorLayoutTest = EditorFixture;

// Reads the editor rectangle through effEditGetRect without opening the editor: the plug-in fills
// in a pointer to its rectangle, and no frame exists yet.
TEST_F(EditorLayoutTest, SizeIsKnownBeforeAnyOpen) {
    EXPECT_NE(plugin->getAeffect()->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(*plugin, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 160);
    EXPECT_EQ(rect->right, 480);
    EXPECT_EQ(frame(), nullptr);
}

TEST_F(EditorLayoutTest, OpenBuildsTheTwelveChildrenInOrder) {
    struct Child {
        const char* className;
        std::int32_t tag;
    };
    // Tags do not follow index order, so the getControl mapping from index to tag is checked
    // separately below.
    const Child expected[] = {
        {"CAnimKnob", 0}, {"CAnimKnob", 6},   {"CAnimKnob", 7},        {"CAnimKnob", 8},
        {"CAnimKnob", 3}, {"CAnimKnob", 4},   {"CAnimKnob", 1},        {"CAnimKnob", 2},
        {"CAnimKnob", 5}, {"CKickButton", 9}, {"CSplashScreen", 1002}, {"CTextLabel", 0},
    };
    // Set before opening, so the Decay knob must take the plug-in's current value at open rather
    // than its default of 0.5.
    plugin->setParameter(kDecay, 0.25f);
    openEditor();
    ASSERT_EQ(frame()->getNbViews(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        CView* view = frame()->getView(i);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isTypeOf(expected[i].className));
        EXPECT_EQ(static_cast<CControl*>(view)->getTag(), expected[i].tag);
    }
    for (std::int32_t index = 0; index < kNumParams; ++index) {
        ASSERT_NE(editor().getControl(index), nullptr);
        EXPECT_EQ(editor().getControl(index)->getTag(), index);
    }
    // Decay's tag is 1, and its knob is the seventh child of the frame.
    EXPECT_EQ(frame()->getView(6), editor().getControl(kDecay));
    EXPECT_EQ(editor().getControl(kDecay)->getValue(), 0.25f);
    EXPECT_EQ(editor().getControl(kDecay)->getDefaultValue(), 0.5f);
    // The value read-out becomes a frame child only after a user change shows it.
    EXPECT_FALSE(frame()->isChild(editor().getValueLabel()));
    EXPECT_EQ(frame()->getKnobMode(), kLinearMode);
}

// Every part lies inside the panel and no two overlap; the knobs are the
// size of one knob picture and the kick button that of one of its frames.
TEST_F(EditorLayoutTest, PartsFitThePanelWithoutOverlapping) {
    openEditor();
    const CRect panel(0, 0, 480, 160);
    std::vector<CRect> parts;
    for (int i = 0; i < frame()->getNbViews(); ++i) {
        CRect size;
        frame()->getView(i)->getViewSize(size);
        SCOPED_TRACE(i);
        // Each rectangle must lie within 0..480 by 0..160; each part is checked against every
        // earlier one, so every pair is tested once.
        EXPECT_TRUE(size.left >= panel.left && size.top >= panel.top && size.right <= panel.right &&
                    size.bottom <= panel.bottom);
        for (const CRect& other : parts) {
            EXPECT_FALSE(size.rectOverlap(other));
        }
        parts.push_back(size);
    }
    // The hidden read-out is not a frame child, so it is checked against the controls separately.
    CRect readOut;
    editor().getValueLabel()->getViewSize(readOut);
    for (std::int32_t index = 0; index < kNumParams; ++index) {
        CRect size;
        editor().getControl(index)->getViewSize(size);
        EXPECT_FALSE(readOut.rectOverlap(size)) << "the read-out hides no control: " << index;
    }
    for (std::int32_t index = 0; index < kNumParams; ++index) {
        CRect size;
        editor().getControl(index)->getViewSize(size);
        SCOPED_TRACE(index);
        EXPECT_EQ(size.getWidth(), index == kKick ? 50 : 40);
        EXPECT_EQ(size.getHeight(), index == kKick ? 48 : 40);
    }
}

// The background picture prints each knob's legend right above or below it:
// there is ink (dark text) in the strip of 16 pixels on one side of every knob.
TEST_F(EditorLayoutTest, EveryKnobSitsAtItsLegend) {
    openEditor();
    idle();
    const auto inkIn = [&](int left, int top, int right, int bottom) {
        int ink = 0;
        // The box is clamped to the 480 by 160 panel, so a strip beside a knob at the edge reads
        // no pixels outside the window.
        for (int v = std::max(top, 0); v < std::min(bottom, 160); ++v) {
            for (int h = std::max(left, 0); h < std::min(right, 480); ++h) {
                const std::uint32_t pixel = headless.pixel(panelWindow(), h, v);
                // Integer luma uses weights of 299, 587 and 114 per thousand on red, green and
                // blue, and a luma below 80 counts as ink; a pure black pixel gives 0 and white
                // gives 255.
                const int luma = (((pixel >> 16) & 0xFF) * 299 + ((pixel >> 8) & 0xFF) * 587 + (pixel & 0xFF) * 114) / 1000;
                ink += luma < 80 ? 1 : 0;
            }
        }
        return ink;
    };
    // Indices 0 through 8 are the knobs; the kick button, index 9, has no legend check.
    for (std::int32_t index = 0; index < kKick; ++index) {
        CRect knob;
        editor().getControl(index)->getViewSize(knob);
        SCOPED_TRACE(index);
        // Each strip reaches 10 pixels past the knob on either side and stops one pixel short of
        // it; a knob whose top is 40 is probed from v 24 through 38.
        const int above = inkIn(knob.left - 10, knob.top - 16, knob.right + 10, knob.top - 1);
        const int below = inkIn(knob.left - 10, knob.bottom + 1, knob.right + 10, knob.bottom + 16);
        EXPECT_GE(std::max(above, below), 20) << "ink above " << above << ", below " << below;
    }
}

TEST_F(EditorLayoutTest, ReopeningReadsTheValuesAgain) {
    openEditor();
    closeEditor();
    // Closing drops the frame and the controls and removes the panel's child window.
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(editor().getControl(kDamp), nullptr);
    EXPECT_EQ(headless.childWindowCount(), 0);
    // Changed while the editor is closed, so the value can reach the knob only when the reopened
    // panel reads it.
    plugin->setParameter(kDamp, 0.75f);
    openEditor();
    ASSERT_NE(editor().getControl(kDamp), nullptr);
    EXPECT_EQ(editor().getControl(kDamp)->getValue(), 0.75f);
}

TEST_F(EditorLayoutTest, SecondOpenReplacesTheFirstPanel) {
    openEditor();
    platform::NativeWindow firstHost = hostWindow;
    // A second effEditOpen with no close in between must tear down the first panel, leaving the
    // first host window with no child.
    openEditor();
    EXPECT_EQ(headless.childWindowCount(), 1) << "the first panel's window is gone";
    EXPECT_EQ(headless.childOf(firstHost), nullptr);
    EXPECT_EQ(frame()->getNbViews(), 12);
    idle(3);
    closeEditor();
    EXPECT_EQ(headless.childWindowCount(), 0);
}

// Idle passes, a double close and setParameter on a closed editor, including the indices 10 and -1
// that are out of range, must simply not crash; SUCCEED marks reaching the end as a pass.
TEST_F(EditorLayoutTest, IdleAndUpdatesOutsideOpenDoNothing) {
    idle(3);
    plugin->setParameter(kDecay, 0.1f);
    openEditor();
    EXPECT_EQ(editor().getControl(kDecay)->getValue(), 0.1f);
    closeEditor();
    closeEditor();
    idle(3);
    plugin->setParameter(kDecay, 0.2f);
    editor().setParameter(10, 0.5f);
    editor().setParameter(-1, 0.5f);
    SUCCEED();
}

TEST_F(EditorLayoutTest, TwoInstancesWithEditorsOpen) {
    openEditor();
    auto other = makePlugin("Other");
    platform::NativeWindow otherHost = headless.createHostWindow(480, 160, 500, 0);
    ASSERT_EQ(dispatch(*other, effEditOpen, 0, 0, otherHost), 1);
    headless.expose(headless.childOf(otherHost));
    EXPECT_EQ(headless.childWindowCount(), 2);

    // Only the other instance's Timbre changes, so the first editor's knob must stay at 0.5 and
    // the two panels share no values.
    other->setParameter(kTimbre, 0.9f);
    pointAt(420, 100);
    idle(2);
    dispatch(*other, effEditIdle);
    // The pointer is over Damp in the first panel, and idling the other instance must not
    // overwrite this panel's description.
    EXPECT_EQ(descriptionText(), "Spring vibration dampening factor");
    auto* otherEditor = static_cast<CPluginEditor*>(other->getEditor());
    EXPECT_EQ(otherEditor->getControl(kTimbre)->getValue(), 0.9f);
    EXPECT_EQ(editor().getControl(kTimbre)->getValue(), 0.5f);

    closeEditor();
    // Idling the remaining instance must still work after the first one closes.
    dispatch(*other, effEditIdle);
    EXPECT_EQ(headless.childWindowCount(), 1);
    other.reset();  // destroyed while open: its destructor closes the panel
    EXPECT_EQ(headless.childWindowCount(), 0);
}

}  // namespace
