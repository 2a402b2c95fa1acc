// Views and containers: ownership, hit testing, key dispatch, dirty tracking,
// drawing order and focus traversal, in a frame without a window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/CFrame.h"
#include "gui/COffscreenContext.h"
#include "gui/CViewContainer.h"
#include "platform/headless/HeadlessWindowSystem.h"

namespace {

// A view that paints its rectangle in one colour and records what reaches it.
class ProbeView : public CView {
public:
    // log and destroyed are optional; when either is null, that event is not recorded.
    ProbeView(const std::string& name_, const CRect& size_, std::vector<std::string>* log_ = nullptr,
              bool* destroyed_ = nullptr)
        : CView(size_), name(name_), log(log_), destroyed(destroyed_) {}
    // Sets the flag so tests can see exactly when reference counting destroys the view.
    ~ProbeView() override {
        if (destroyed != nullptr) {
            *destroyed = true;
        }
    }
    // Fills its whole rectangle and clears its own dirty flag, as the container and drawing tests
    // expect of a drawn view.
    void draw(CDrawContext* context) override {
        context->setFillColor(color);
        context->drawRect(size, kDrawFilled);
        setDirty(false);
    }
    // Records the point as it arrives. Inside a container at (10,10), a frame press at (15,15)
    // logs "a@5,5".
    void mouse(CDrawContext*, CPoint& where, int32_t) override {
        if (log != nullptr) {
            log->push_back(name + "@" + std::to_string(where.h) + "," + std::to_string(where.v));
        }
    }
    // Defaults to -1. In the key test, answers of -1 and 0 both let the next child be asked.
    int32_t onKeyDown(VstKeyCode&) override { return keyAnswer; }

    std::string name;
    CColor color = kRedCColor;
    int32_t keyAnswer = -1;
    std::vector<std::string>* log;
    bool* destroyed;
};

// The headless system is installed before the frame is built and removed only after the frame is
// deleted.
class ViewContainerTest : public ::testing::Test {
protected:
    ViewContainerTest() {
        platform::setWindowSystem(&headless);
        frame = new CFrame(CRect(0, 0, 100, 50), static_cast<void*>(nullptr), nullptr);
    }
    ~ViewContainerTest() override {
        delete frame;
        platform::setWindowSystem(nullptr);
    }

    // Every view added this way writes into the fixture's shared log.
    ProbeView* add(CViewContainer* container, const std::string& name, const CRect& size) {
        auto* view = new ProbeView(name, size, &log);
        container->addView(view);
        return view;
    }

    platform::HeadlessWindowSystem headless;
    CFrame* frame = nullptr;
    std::vector<std::string> log;
};

TEST_F(ViewContainerTest, PressGoesToTheTopMostChildUnderThePoint) {
    auto* container = new CViewContainer(CRect(10, 10, 60, 40), frame);
    frame->addView(container);
    add(container, "a", CRect(0, 0, 10, 10));
    add(container, "b", CRect(10, 0, 20, 10));
    add(container, "off", CRect(20, 0, 30, 10))->setMouseEnabled(false);
    struct Case {
        CPoint where;  // frame coordinates
        std::string expected;
    };
    // Frame points become container-local by subtracting (10,10). (30,20) becomes (20,10), b's
    // bottom-right corner, and still reaches b, so right and bottom edges count as inside. Where
    // rectangles share an edge, the later child wins.
    const Case cases[] = {
        {{15, 15}, "a@5,5"},   {{19, 15}, "a@9,5"}, {{20, 15}, "b@10,5"},  // the shared edge: the later view
        {{30, 20}, "b@20,10"}, {{35, 15}, ""},      {{45, 35}, ""},        // disabled view, empty area
        {{5, 5}, ""},
    };
    for (const Case& c : cases) {
        log.clear();
        CPoint where = c.where;
        frame->mouse(nullptr, where, kLButton);
        // Only the first view to receive the press matters.
        EXPECT_EQ(log.empty() ? "" : log.front(), c.expected) << c.where.h << "," << c.where.v;
    }
}

// After addView, a view reports two references. Removing with forget true destroys it at once;
// with false, one reference is left for the caller to forget.
TEST_F(ViewContainerTest, RemovingViewsReleasesThemAndClearsTheFocus) {
    bool destroyedWithForget = false;
    bool destroyedWithout = false;
    auto* first = new ProbeView("first", CRect(0, 0, 10, 10), nullptr, &destroyedWithForget);
    auto* second = new ProbeView("second", CRect(0, 0, 10, 10), nullptr, &destroyedWithout);
    first->setWantsFocus(true);
    frame->addView(first);
    frame->addView(second);
    EXPECT_EQ(first->getNbReference(), 2);
    // Focus is given to first so its removal can be seen clearing it.
    frame->setFocusView(first);

    frame->removeView(first, true);
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_TRUE(destroyedWithForget);

    frame->removeView(second, false);
    EXPECT_FALSE(destroyedWithout);
    EXPECT_EQ(second->getNbReference(), 1);
    EXPECT_EQ(frame->getNbViews(), 0);
    second->forget();
    EXPECT_TRUE(destroyedWithout);
}

TEST_F(ViewContainerTest, DestroyingAContainerReleasesItsChildren) {
    bool destroyed = false;
    auto* container = new CViewContainer(CRect(0, 0, 10, 10), frame);
    auto* view = new ProbeView("v", CRect(0, 0, 5, 5), nullptr, &destroyed);
    container->addView(view);
    // The creator's reference went to the container with the view.
    EXPECT_EQ(view->getNbReference(), 2);
    container->forget();
    EXPECT_TRUE(destroyed);
}

// Indices past the end and negative ones both return null, and adding null changes nothing.
TEST_F(ViewContainerTest, ChildrenByIndex) {
    ProbeView* a = add(frame, "a", CRect(0, 0, 1, 1));
    ProbeView* b = add(frame, "b", CRect(0, 0, 1, 1));
    EXPECT_EQ(frame->getNbViews(), 2);
    EXPECT_EQ(frame->getView(0), a);
    EXPECT_EQ(frame->getView(1), b);
    EXPECT_EQ(frame->getView(2), nullptr);
    EXPECT_EQ(frame->getView(-1), nullptr);
    EXPECT_TRUE(frame->isChild(b));
    frame->addView(nullptr);
    EXPECT_EQ(frame->getNbViews(), 2);
}

TEST_F(ViewContainerTest, KeysGoToTheFirstChildThatHandlesThem) {
    struct Case {
        std::vector<int32_t> answers;  // children in list order
        int32_t expected;
    };
    // Children are asked in list order until one answers positively. That answer is returned; with
    // no children, or none answering, the result is -1. For example, answers {0,5} give 5.
    const Case cases[] = {{{}, -1}, {{-1, -1}, -1}, {{-1, 1}, 1}, {{1, -1}, 1}, {{0, 5}, 5}};
    for (const Case& c : cases) {
        auto* container = new CViewContainer(CRect(0, 0, 10, 10), frame);
        for (int32_t answer : c.answers) {
            add(container, "k", CRect(0, 0, 1, 1))->keyAnswer = answer;
        }
        VstKeyCode key{};
        EXPECT_EQ(container->onKeyDown(key), c.expected);
        // The container was never added to the frame, so forgetting it destroys it along with its
        // children.
        container->forget();
    }
}

TEST_F(ViewContainerTest, OnlyAVisibleDirtyChildMakesTheContainerDirty) {
    struct Case {
        CRect child;
        bool dirty;
    };
    // Child rectangles are local to the 50×50 container. One starting at x = 50 only touches the
    // edge and counts as outside.
    const Case cases[] = {
        {{10, 10, 20, 20}, true},      {{45, 45, 70, 70}, true},  // inside, partly inside
        {{60, 60, 70, 70}, false},     {{50, 0, 60, 10}, false},  // outside, touching the edge
        {{-20, -20, -10, -10}, false},
    };
    for (const Case& c : cases) {
        auto* container = new CViewContainer(CRect(100, 100, 150, 150), frame);
        ProbeView* view = add(container, "d", c.child);
        // Both flags are cleared first, since building and adding can leave either one dirty.
        container->setDirty(false);
        view->setDirty(false);
        EXPECT_FALSE(container->isDirty());
        view->setDirty(true);
        EXPECT_EQ(container->isDirty(), c.dirty) << c.child.left << "," << c.child.top;
        container->forget();
    }
}

// Paints the container into a buffer of the frame's size.
class Picture {
public:
    // A black 100×50 offscreen the size of the frame, so any pixel not painted reads black.
    // Copying is deleted because two copies would both forget the same context.
    Picture() : context(new COffscreenContext(nullptr, 100, 50, kBlackCColor)) {}
    ~Picture() { context->forget(); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    CColor at(int32_t x, int32_t y) { return context->getPoint(CPoint(x, y)); }
    COffscreenContext* const context;
};

// In frame coordinates bottom spans x 10–30 and top spans x 20–40, so (25,15) is covered by both
// and (45,25) only by the white background.
TEST_F(ViewContainerTest, ChildrenAreDrawnInOrderAndUpdatesRepaintOnlyDirtyAreas) {
    auto* container = new CViewContainer(CRect(10, 10, 60, 40), frame);
    container->setBackgroundColor(kWhiteCColor);
    frame->addView(container);
    ProbeView* bottom = add(container, "bottom", CRect(0, 0, 20, 10));
    ProbeView* top = add(container, "top", CRect(10, 0, 30, 10));
    top->color = kBlueCColor;

    Picture picture;
    container->draw(picture.context);
    EXPECT_EQ(picture.at(15, 15), kRedCColor);
    EXPECT_EQ(picture.at(25, 15), kBlueCColor);  // the later child on top
    EXPECT_EQ(picture.at(45, 25), kWhiteCColor);
    EXPECT_EQ(picture.at(5, 5), kBlackCColor);  // outside the container
    EXPECT_FALSE(container->isDirty());

    // Only the dirty child's area is repainted, with every child over it.
    top->color = kGreenCColor;
    bottom->setDirty(true);
    container->update(picture.context);
    EXPECT_EQ(picture.at(25, 15), kGreenCColor);
    EXPECT_EQ(picture.at(35, 15), kBlueCColor);
    EXPECT_FALSE(container->isDirty());

    // A private buffer gives the same picture as direct drawing.
    Picture direct;
    container->draw(direct.context);
    Picture buffered;
    container->useOffscreen(true);
    container->draw(buffered.context);
    // Every second pixel in each direction is compared.
    for (int32_t y = 0; y < 50; y += 2) {
        for (int32_t x = 0; x < 100; x += 2) {
            ASSERT_EQ(buffered.at(x, y), direct.at(x, y)) << x << "," << y;
        }
    }
}

// Traversal steps into the nested container's children in place and skips the view without focus.
// Starting from the nested container itself moves on past its children. Running off either end
// returns false and sets no focus.
TEST_F(ViewContainerTest, FocusTraversalWalksFocusableChildrenInOrder) {
    auto* root = new CViewContainer(CRect(0, 0, 100, 50), frame);
    ProbeView* first = add(root, "first", CRect(0, 0, 1, 1));
    add(root, "plain", CRect(0, 0, 1, 1));
    auto* nested = new CViewContainer(CRect(0, 0, 50, 50), frame);
    root->addView(nested);
    ProbeView* second = add(nested, "second", CRect(0, 0, 1, 1));
    ProbeView* third = add(root, "third", CRect(0, 0, 1, 1));
    for (ProbeView* view : {first, second, third}) {
        view->setWantsFocus(true);
    }
    struct Case {
        CView* from;
        bool reverse;
        CView* expected;  // null: no move
    };
    const Case cases[] = {
        {nullptr, false, first}, {first, false, second}, {nested, false, third}, {third, false, nullptr},
        {nullptr, true, third},  {third, true, second},  {first, true, nullptr},
    };
    for (const Case& c : cases) {
        // Focus is cleared each case so a null expectation really means no move.
        frame->setFocusView(nullptr);
        EXPECT_EQ(root->advanceNextFocusView(c.from, c.reverse), c.expected != nullptr);
        EXPECT_EQ(frame->getFocusView(), c.expected);
    }
    root->forget();
}

// Without the deep flag the direct child is returned; with it the search descends to inner even
// though inner is mouse-disabled. A point with no view under it at that depth gives null.
TEST_F(ViewContainerTest, FindingViewsByPoint) {
    auto* container = new CViewContainer(CRect(10, 10, 60, 40), frame);
    frame->addView(container);
    ProbeView* inner = add(container, "inner", CRect(0, 0, 10, 10));
    inner->setMouseEnabled(false);  // not consulted here
    EXPECT_EQ(frame->getViewAt(CPoint(15, 15), false), container);
    EXPECT_EQ(frame->getViewAt(CPoint(15, 15), true), inner);
    EXPECT_EQ(frame->getViewAt(CPoint(50, 35), true), nullptr);
    EXPECT_EQ(frame->getViewAt(CPoint(99, 49), false), nullptr);

    CPoint local(15, 15);
    container->frameToLocal(local);
    EXPECT_EQ(local, CPoint(5, 5));
    container->localToFrame(local);
    EXPECT_EQ(local, CPoint(15, 15));
    // The container answers the message constant but not a separate string with the same text, so
    // messages are matched by address. A plain view answers unknown.
    EXPECT_EQ(container->notify(inner, kMsgCheckIfViewContainer), kMessageNotified);
    EXPECT_EQ(container->notify(inner, "kMsgCheckIfViewContainer"), kMessageUnknown);
    EXPECT_EQ(inner->notify(container, kMsgCheckIfViewContainer), kMessageUnknown);
}

}  // namespace
