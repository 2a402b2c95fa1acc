// The panel the editor builds, and its lifetime across opens and closes.
#include "gui/CControl.h"
#include "gui/CFrame.h"
#include "gui/CTextLabel.h"
#include "tests/editor/EditorFixture.h"

namespace {

using EditorLayoutTest = EditorFixture;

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
        CRect rect;
    };
    const Child expected[] = {
        {"CAnimKnob", 0, CRect(40, 20, 80, 60)},
        {"CAnimKnob", 6, CRect(140, 20, 180, 60)},
        {"CAnimKnob", 7, CRect(40, 80, 80, 120)},
        {"CAnimKnob", 8, CRect(140, 80, 180, 120)},
        {"CAnimKnob", 3, CRect(300, 20, 340, 60)},
        {"CAnimKnob", 4, CRect(400, 20, 440, 60)},
        {"CAnimKnob", 1, CRect(300, 80, 340, 120)},
        {"CAnimKnob", 2, CRect(400, 80, 440, 120)},
        {"CAnimKnob", 5, CRect(220, 40, 260, 80)},
        {"CKickButton", 9, CRect(347, 82, 397, 130)},
        {"CSplashScreen", 1002, CRect(188, 105, 288, 135)},
        {"CTextLabel", 0, CRect(5, 0, 265, 18)},
    };
    plugin->setParameter(kDecay, 0.25f);
    openEditor();
    ASSERT_EQ(frame()->getNbViews(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        CView* view = frame()->getView(i);
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->isTypeOf(expected[i].className));
        EXPECT_EQ(static_cast<CControl*>(view)->getTag(), expected[i].tag);
        CRect size;
        view->getViewSize(size);
        EXPECT_EQ(size, expected[i].rect);
    }
    for (std::int32_t index = 0; index < kNumParams; ++index) {
        ASSERT_NE(editor().getControl(index), nullptr);
        EXPECT_EQ(editor().getControl(index)->getTag(), index);
    }
    EXPECT_EQ(frame()->getView(6), editor().getControl(kDecay));
    EXPECT_EQ(editor().getControl(kDecay)->getValue(), 0.25f);
    EXPECT_EQ(editor().getControl(kDecay)->getDefaultValue(), 0.5f);
    EXPECT_FALSE(frame()->isChild(editor().getValueLabel()));
    EXPECT_EQ(frame()->getKnobMode(), kLinearMode);
}

TEST_F(EditorLayoutTest, ReopeningReadsTheValuesAgain) {
    openEditor();
    closeEditor();
    EXPECT_EQ(frame(), nullptr);
    EXPECT_EQ(editor().getControl(kDamp), nullptr);
    EXPECT_EQ(headless.childWindowCount(), 0);
    plugin->setParameter(kDamp, 0.75f);
    openEditor();
    ASSERT_NE(editor().getControl(kDamp), nullptr);
    EXPECT_EQ(editor().getControl(kDamp)->getValue(), 0.75f);
}

TEST_F(EditorLayoutTest, SecondOpenReplacesTheFirstPanel) {
    openEditor();
    platform::NativeWindow firstHost = hostWindow;
    openEditor();
    EXPECT_EQ(headless.childWindowCount(), 1) << "the first panel's window is gone";
    EXPECT_EQ(headless.childOf(firstHost), nullptr);
    EXPECT_EQ(frame()->getNbViews(), 12);
    idle(3);
    closeEditor();
    EXPECT_EQ(headless.childWindowCount(), 0);
}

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

    other->setParameter(kTimbre, 0.9f);
    pointAt(420, 100);
    idle(2);
    dispatch(*other, effEditIdle);
    EXPECT_EQ(descriptionText(), "Spring vibration dampening factor");
    auto* otherEditor = static_cast<CPluginEditor*>(other->getEditor());
    EXPECT_EQ(otherEditor->getControl(kTimbre)->getValue(), 0.9f);
    EXPECT_EQ(editor().getControl(kTimbre)->getValue(), 0.5f);

    closeEditor();
    dispatch(*other, effEditIdle);
    EXPECT_EQ(headless.childWindowCount(), 1);
    other.reset();  // destroyed while open: its destructor closes the panel
    EXPECT_EQ(headless.childWindowCount(), 0);
}

}  // namespace
