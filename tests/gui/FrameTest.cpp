// The frame and the editor glue in a headless window: painting, idle
// repaints, presses, the modal view, the wheel, keys and focus, the editor
// opcodes, doIdleStuff's timing, and a host that destroys its window first.
#include <gtest/gtest.h>

#include "tests/gui/FrameFixture.h"

namespace frame_test {
namespace {

using Frame = FrameFixture;

TEST_F(Frame, PaintsOnlyAfterTheFirstPaintAndThenOnlyDirtyViews) {
    // Five idle passes come before any expose, so they must not draw anything.
    idle(5);
    EXPECT_EQ(draws(), (std::vector<int>{0, 0, 0, 0, 0})) << "idle before the first paint";
    headless.expose(window);
    EXPECT_EQ(draws(), (std::vector<int>{1, 1, 1, 1, 1})) << "the first paint draws the whole area";
    idle(20);
    EXPECT_EQ(draws(), (std::vector<int>{1, 1, 1, 1, 1})) << "nothing dirty, nothing drawn";

    clearDraws();
    // Only a and d are dirty, and neither overlaps another view, so they are the only ones
    // expected to draw.
    editor().a->setDirty(true);
    editor().d->setDirty(true);
    idle();
    EXPECT_EQ(draws(), (std::vector<int>{1, 0, 0, 1, 0}));
    idle(3);
    EXPECT_EQ(draws(), (std::vector<int>{1, 0, 0, 1, 0})) << "a repaint cleans the views";

    // Overlapping views repaint together, in their order.
    clearDraws();
    editor().b->setDirty(true);
    idle();
    EXPECT_EQ(draws(), (std::vector<int>{0, 1, 1, 0, 0}));

    clearDraws();
    // Marking the frame itself dirty, rather than a view, is what makes every view draw.
    frame()->setDirty(true);
    idle();
    EXPECT_EQ(draws(), (std::vector<int>{1, 1, 1, 1, 1})) << "a dirty frame repaints everything";
}

TEST_F(Frame, PaintsAndRepaintsReachTheWindowThroughTheBackBuffer) {
    // GDI leaves the alpha byte of window pixels undefined; compare colour only.
    const auto rgb = [](std::uint32_t p) { return p & 0xFFFFFFu; };
    // Nothing has been exposed yet, so the window pixel is still 0.
    EXPECT_EQ(rgb(headless.pixel(window, 5, 5)), 0u);
    // Only the top-left 240 x 80 quarter is exposed, so (300, 100) stays unpainted.
    headless.expose(window, platform::WindowRect{0, 0, 240, 80});
    // (5, 5) lies outside every view, so it shows the grey background that open gives the frame.
    EXPECT_EQ(rgb(headless.pixel(window, 5, 5)), 0x7F7F7Fu) << "the painted area";
    EXPECT_EQ(rgb(headless.pixel(window, 300, 100)), 0u) << "outside the painted area";
    frame()->setBackgroundColor(kRedCColor);  // marks the frame dirty
    idle();
    EXPECT_EQ(rgb(headless.pixel(window, 5, 5)), 0xFF0000u);
    // (479, 159) is the last pixel of the 480 x 160 frame, so after the idle repaint the copy
    // covers it too.
    EXPECT_EQ(rgb(headless.pixel(window, 479, 159)), 0xFF0000u) << "the whole frame copied";
}

TEST_F(Frame, UpdatesDisabledAndInvalidate) {
    headless.expose(window);
    clearDraws();
    // updatesDisabled returns the previous setting: false here, and true when updates are turned
    // back on below.
    EXPECT_FALSE(frame()->updatesDisabled(true));
    // This rectangle spans 150 to 160 and misses c, which starts at 170, yet c is expected to draw
    // with b once updates are on again.
    frame()->invalidate(CRect(150, 30, 160, 40));  // inside b only
    idle();
    EXPECT_EQ(draws(), (std::vector<int>{0, 0, 0, 0, 0}));
    // The region invalidated while updates were off is held back rather than dropped, and the next
    // idle paints it.
    EXPECT_TRUE(frame()->updatesDisabled(false));
    idle();
    EXPECT_EQ(draws(), (std::vector<int>{0, 1, 1, 0, 0}));
}

TEST_F(Frame, APressReachesTheTopMostViewUnderIt) {
    const struct {
        CPoint where;
        // Each case names its view by pointer to member, because the views only exist after open
        // has made them.
        RecordingView* TestEditor::*view;
    } cases[] = {
        {{60, 40}, &TestEditor::a},  {{100, 60}, &TestEditor::a},  // the right and bottom edges count
        {{150, 40}, &TestEditor::b}, {{200, 40}, &TestEditor::c},  // c lies over b
        {{170, 20}, &TestEditor::c}, {{60, 120}, &TestEditor::d},
    };
    for (const auto& c : cases) {
        RecordingView* target = editor().*(c.view);
        const std::size_t before = target->presses.size();
        // The headless press carries the platform's left-button and shift flags, and the view must
        // receive the toolkit's kLButton | kShift.
        headless.press(window, c.where.h, c.where.v, platform::kMouseLeft | platform::kModifierShift);
        ASSERT_EQ(target->presses.size(), before + 1) << c.where.h << "," << c.where.v;
        EXPECT_EQ(target->presses.back().where, c.where);
        EXPECT_EQ(target->presses.back().buttons, kLButton | kShift);
    }
    const std::size_t total = editor().a->presses.size() + editor().b->presses.size() + editor().c->presses.size() +
                              editor().d->presses.size() + editor().e->presses.size();
    // (300, 150) lies in no view: a, b and c end at 60 vertically, and d and e end at 200
    // horizontally.
    headless.press(window, 300, 150, platform::kMouseLeft);
    EXPECT_EQ(editor().a->presses.size() + editor().b->presses.size() + editor().c->presses.size() +
                  editor().d->presses.size() + editor().e->presses.size(),
              total)
        << "a press on no view is dropped";
}

TEST_F(Frame, APressTakesTheFocusAwayFirst) {
    frame()->setFocusView(editor().d);
    // The press lands on no view, yet it still takes the focus away from d and calls looseFocus on
    // d once.
    headless.press(window, 300, 150, platform::kMouseLeft);
    EXPECT_EQ(frame()->getFocusView(), nullptr);
    EXPECT_EQ(editor().d->focusLosses, 1);

    frame()->setFocusView(editor().d);
    // The focus is cleared first, and the press then still reaches d as an ordinary press.
    headless.press(window, 60, 120, platform::kMouseLeft);
    EXPECT_EQ(frame()->getFocusView(), nullptr) << "even a press on the focus view itself";
    EXPECT_EQ(editor().d->presses.size(), 1u);
}

TEST_F(Frame, SwappedButtonsAreReportedAsTheSystemMeansThem) {
    headless.setButtonsSwapped(true);
    // With the buttons swapped, the physical left button is reported as kRButton, and the right
    // button plus control as kLButton | kControl.
    headless.press(window, 60, 40, platform::kMouseLeft);
    headless.press(window, 60, 40, platform::kMouseRight | platform::kModifierControl);
    ASSERT_EQ(editor().a->presses.size(), 2u);
    EXPECT_EQ(editor().a->presses[0].buttons, kRButton);
    EXPECT_EQ(editor().a->presses[1].buttons, kLButton | kControl);
}

TEST_F(Frame, AModalViewTakesEveryPressWheelAndKey) {
    auto* modal = new RecordingView(CRect(300, 20, 400, 80), "modal");
    auto* other = new RecordingView(CRect(300, 90, 400, 120), "other");
    // Setting a modal view adds it as the frame's last child, which places it on top of the
    // others.
    ASSERT_TRUE(frame()->setModalView(modal));
    EXPECT_EQ(frame()->getModalView(), modal);
    EXPECT_EQ(frame()->getView(frame()->getNbViews() - 1), modal) << "on top of the others";
    EXPECT_FALSE(frame()->setModalView(other)) << "one modal view at a time";
    EXPECT_EQ(frame()->getModalView(), modal);

    // (60, 40) is inside a but outside the modal view, so the press goes to no one.
    headless.press(window, 60, 40, platform::kMouseLeft);
    EXPECT_TRUE(editor().a->presses.empty()) << "a press outside the modal view is dropped";
    headless.press(window, 350, 50, platform::kMouseLeft);
    EXPECT_EQ(modal->presses.size(), 1u);

    // This wheel turn is over a, yet only the modal view records it.
    headless.wheel(window, 60, 40, 1.0f);
    EXPECT_TRUE(editor().a->wheels.empty());
    EXPECT_EQ(modal->wheels, std::vector<float>{1.0f}) << "the wheel goes to the modal view anywhere";

    modal->keyAnswer = 1;
    // The modal view's keyAnswer of 1 is what the dispatcher hands back as its answer.
    EXPECT_EQ(key(VKEY_UP), 1);
    EXPECT_EQ(modal->keys, std::vector<int>{VKEY_UP});
    modal->keyAnswer = -1;
    // With the modal view answering -1, tab neither moves the focus nor counts as handled.
    EXPECT_EQ(key(VKEY_TAB), 0) << "no tab traversal under a modal view";
    EXPECT_EQ(frame()->getFocusView(), nullptr);

    // Clearing the modal view takes it out of the frame, while the test keeps its own reference to
    // it.
    ASSERT_TRUE(frame()->setModalView(nullptr));
    EXPECT_FALSE(frame()->isChild(modal)) << "removed, not released";
    ASSERT_TRUE(frame()->setModalView(other));
    EXPECT_EQ(frame()->getModalView(), other);
    ASSERT_TRUE(frame()->setModalView(nullptr));
    // Neither view is in the frame any more, so the test releases them itself.
    modal->forget();
    other->forget();
}

TEST_F(Frame, WheelTurnsReachTheViewUnderThePointer) {
    headless.wheel(window, 60, 40, 1.0f);
    headless.wheel(window, 60, 40, -1.0f);
    EXPECT_EQ(editor().a->wheels, (std::vector<float>{1.0f, -1.0f}));
    // No view lies under (300, 150), so this turn is dropped and a's count stays at 2.
    headless.wheel(window, 300, 150, 1.0f);  // on no view
    EXPECT_EQ(editor().a->wheels.size(), 2u);
}

TEST_F(Frame, TabWalksTheFocusableViewsAndThenClearsTheFocus) {
    const struct {
        unsigned char modifiers;
        VstIntPtr answer;
        RecordingView* TestEditor::*focus;
    } steps[] = {
        {0, 1, &TestEditor::d},
        {0, 1, &TestEditor::e},
        {0, 0, nullptr},  // past the last one: cleared, not handled
        {0, 1, &TestEditor::d},
        {MODIFIER_SHIFT, 0, nullptr},  // nothing before the first one
        {MODIFIER_SHIFT, 1, &TestEditor::e},
        {MODIFIER_SHIFT, 1, &TestEditor::d},
    };
    int step = 0;
    for (const auto& s : steps) {
        // key returns the dispatcher's answer: 1 when tab moved the focus to a view, 0 when it
        // cleared the focus or nothing took the key.
        EXPECT_EQ(key(VKEY_TAB, s.modifiers), s.answer) << "step " << step;
        EXPECT_EQ(frame()->getFocusView(), s.focus != nullptr ? editor().*(s.focus) : nullptr) << "step " << step;
        ++step;
    }
    // After the last step d holds the focus, but its keyAnswer is still -1, so the key counts as
    // not handled and the answer is 0.
    EXPECT_EQ(key(static_cast<unsigned char>(19)), 0) << "a key nobody takes is not handled";
}

TEST_F(Frame, KeysGoToTheFocusView) {
    frame()->setFocusView(editor().e);
    editor().e->keyAnswer = 1;
    EXPECT_EQ(key(VKEY_LEFT), 1);
    // Only onKeyDown records keys, so a key-up leaves e's list unchanged, and the answer is 0.
    EXPECT_EQ(effect->dispatch(effEditKeyUp, 0, VKEY_LEFT), 0) << "the view does not take key-ups";
    EXPECT_EQ(editor().e->keys, std::vector<int>{VKEY_LEFT});
    EXPECT_TRUE(editor().d->keys.empty()) << "never to a view without the focus";
}

TEST_F(Frame, TheHostDestroyingItsWindowFirstLeavesTheFrameClosed) {
    headless.expose(window);
    // The parent goes away while the editor is still open; the frame object survives but is no
    // longer open and has no outer window.
    headless.destroyHostWindow(host);
    ASSERT_NE(frame(), nullptr);
    EXPECT_FALSE(frame()->isOpen());
    EXPECT_EQ(frame()->getOuterWindow(), nullptr);
    clearDraws();
    editor().a->setDirty(true);
    // The frame is closed, so idle passes do not paint the dirty view.
    idle(3);
    EXPECT_EQ(draws(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_FALSE(frame()->setSize(500, 200));
    // Closing after the window is already gone still deletes the frame and leaves no child windows
    // behind.
    effect->dispatch(effEditClose);
    EXPECT_EQ(editor().getFrame(), nullptr);
    EXPECT_EQ(headless.childWindowCount(), 0);
}

TEST_F(Frame, SetSizeAsksTheHostAndResizesTheWindow) {
    ASSERT_TRUE(frame()->setSize(500, 200));
    CRect size;
    frame()->getViewSize(size);
    EXPECT_EQ(size, CRect(0, 0, 500, 200));
    // Resizing asks the host first, which shows up as at least one can-do request in the log.
    EXPECT_GE(hostLog().count(audioMasterCanDo), 1);
    platform::WindowRect placement;
    ASSERT_TRUE(headless.windowPlacement(window, placement));
    EXPECT_EQ(placement.right, 500);
    EXPECT_EQ(placement.bottom, 200);
    // A size equal to the current one, a negative width and a zero size are all refused.
    EXPECT_FALSE(frame()->setSize(500, 200)) << "unchanged";
    EXPECT_FALSE(frame()->setSize(-5, 200));
    EXPECT_FALSE(frame()->setSize(0, 0));
}

using EditorGlue = FrameFixture;

TEST_F(EditorGlue, BadParentsAndRepeatedOpcodes) {
    // The first close shuts the fixture's editor; the second finds nothing open.
    effect->dispatch(effEditClose);
    effect->dispatch(effEditClose);  // close without open: nothing
    int garbage = 0;
    // A null parent and a pointer that is no window both answer 0, and neither leaves a child
    // window behind.
    EXPECT_EQ(effect->dispatch(effEditOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(effect->dispatch(effEditOpen, 0, 0, &garbage), 0) << "not a window";
    EXPECT_EQ(headless.childWindowCount(), 0);
    // With no editor open, an idle pass does nothing and tab answers 0.
    effect->dispatch(effEditIdle);
    EXPECT_EQ(key(VKEY_TAB), 0);
    EXPECT_EQ(effect->dispatch(effEditOpen, 0, 0, host), 1);
    EXPECT_EQ(headless.childWindowCount(), 1);
}

TEST_F(EditorGlue, TheRectangleIsThereBeforeOpen) {
    effect->dispatch(effEditClose);
    ERect* rect = nullptr;
    // The rectangle comes from the constructor's {0, 0, 160, 480}, read as top, left, bottom,
    // right, so it is 480 wide and 160 tall even while the editor is closed.
    EXPECT_EQ(effect->dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 480);
    EXPECT_EQ(rect->bottom - rect->top, 160);
}

TEST_F(EditorGlue, EditNotificationsReachTheHost) {
    frame()->beginEdit(3);
    frame()->endEdit(3);
    // The log also holds other requests, so only the begin and end edits are picked out, in order,
    // each carrying index 3.
    const std::vector<std::pair<VstInt32, VstInt32>> expected = {{audioMasterBeginEdit, 3}, {audioMasterEndEdit, 3}};
    std::vector<std::pair<VstInt32, VstInt32>> edits;
    for (const auto& request : hostLog().requests)
        if (request.first == audioMasterBeginEdit || request.first == audioMasterEndEdit)
            edits.push_back(request);
    EXPECT_EQ(edits, expected);
}

TEST_F(EditorGlue, TheKnobModeIsSharedByEveryEditor) {
    // The second effect has its own editor, which is never opened.
    TestEffect second;
    EXPECT_EQ(effect->dispatch(effSetEditKnobMode, 0, kLinearMode), 1);
    EXPECT_EQ(frame()->getKnobMode(), kLinearMode);
    // A change made through the second effect shows up in the first frame, because the knob mode
    // is a single value shared by every editor.
    EXPECT_EQ(second.dispatch(effSetEditKnobMode, 0, kCircularMode), 1);
    EXPECT_EQ(frame()->getKnobMode(), kCircularMode);
    EXPECT_EQ(second.dispatch(effSetEditKnobMode, 0, 7), 1);
    EXPECT_EQ(AEffGUIEditor::getKnobMode(), 7) << "stored unchanged";
    // That shared value outlives this test, so it is set back to kCircularMode here.
    effect->dispatch(effSetEditKnobMode, 0, kCircularMode);
}

// doIdleStuff, called on every turn of a mouse loop right after an idle
// pass: it sleeps 4 ms per call and idles again only once the last 50 ms of
// the 100 ms period have begun.
TEST_F(EditorGlue, DoIdleStuffSleepsUntilTheLastFiftyMilliseconds) {
    // This first call idles straight away: the host log holds exactly one idle request.
    frame()->doIdleStuff();  // the deadline is now clock + 100
    const int idlesBefore = editor().idles;
    const int hostIdlesBefore = hostLog().count(audioMasterIdle);
    EXPECT_EQ(hostIdlesBefore, 1);
    int calls = 0;
    // The 100-call cap ends the loop even when no further idle comes.
    while (editor().idles == idlesBefore && calls < 100) {
        frame()->doIdleStuff();
        ++calls;
    }
    // 50 ms of 4 ms sleeps: the 12th call reaches deadline - 50 + 2.
    EXPECT_EQ(calls, 13);
    // Every call in the loop slept once for 4 ms: 13 × 4 = 52 ms, the first multiple of 4 that
    // passes 50.
    EXPECT_EQ(headless.sleepCalls(), 13);
    EXPECT_EQ(headless.sleptMilliseconds(), 52u);
    // The call that ended the loop sent exactly one more idle request to the host.
    EXPECT_EQ(hostLog().count(audioMasterIdle), hostIdlesBefore + 1);

    // Late: no sleep at all.
    headless.advanceClock(500);
    const int sleeps = headless.sleepCalls();
    frame()->doIdleStuff();
    EXPECT_EQ(headless.sleepCalls(), sleeps);
    // The count is two above its starting value: one idle from the loop and one from this late
    // call, which does not sleep.
    EXPECT_EQ(editor().idles, idlesBefore + 2);
}

TEST_F(EditorGlue, AnIdleFromTheHostInsideDoIdleStuffDoesNotRepaint) {
    headless.expose(window);
    clearDraws();
    editor().a->setDirty(true);
    // The host idles the editor from inside its own idle handling, with a
    // view dirty again by then.
    hostLog().onIdle = [this] {
        editor().a->setDirty(true);
        effect->dispatch(effEditIdle);
    };
    // The clock moves well on so that this single call idles.
    headless.advanceClock(200);
    frame()->doIdleStuff();
    hostLog().onIdle = nullptr;
    // a is drawn only once in total, and the hook has left it dirty again, so the nested idle did
    // not repaint it.
    EXPECT_EQ(draws(), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_TRUE(editor().a->isDirty()) << "repainted at the next idle, not inside the host's";
}

TEST_F(EditorGlue, TheComponentLibraryIsBalanced) {
    // The editor and the frame each hold one level; closing releases the frame's level only.
    EXPECT_EQ(headless.componentLibraryDepth(), 2) << "the editor's and the frame's";
    EXPECT_TRUE(headless.dropTargetActive(window));
    effect->dispatch(effEditClose);
    EXPECT_EQ(headless.componentLibraryDepth(), 1);
    // Reopening leaves an open editor for TearDown to close, as in every other test.
    effect->dispatch(effEditOpen, 0, 0, host);
}

}  // namespace
}  // namespace frame_test
