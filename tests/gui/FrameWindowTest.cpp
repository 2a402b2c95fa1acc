// The frame in a real window of the platform (X11 under Xvfb, Win32 under
// Wine): the first paint, idle repaints, presses and wheel turns as the window
// system delivers them, two instances in one process, a host that destroys
// its window before closing the editor, and parents that are not windows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "tests/display/TestDisplay.h"
#include "tests/gui/FrameFixture.h"
#include "tests/gui/NativeInput.h"
#include "tools/host/EditorWindow.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32/Win32WindowSystem.h"
#else
#include <X11/Xlib.h>

#include "platform/x11/X11Connection.h"
#endif

namespace frame_test {
namespace {

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        // A machine with no usable display skips the test instead of failing it.
        if (!ensureTestDisplay(reason))
            GTEST_SKIP() << reason;
        hostLog() = {};
        parent = std::make_unique<EditorWindow>(480, 160, true, "frame test");
        ASSERT_NE(parent->handle(), nullptr);
        effect = std::make_unique<TestEffect>();
        ASSERT_EQ(effect->dispatch(effEditOpen, 0, 0, parent->handle()), 1);
    }
    void TearDown() override {
        // When SetUp skips before creating the effect, TearDown still runs, and the effect is null
        // then.
        if (effect != nullptr)
            effect->dispatch(effEditClose);
        // The effect goes before its parent, so the editor's window is gone before the host window
        // is destroyed.
        effect.reset();
        parent.reset();
    }

    TestEditor& editor() { return effect->testEditor(); }
    void* frameWindow() { return editor().getFrame()->getSystemWindow(); }

    // What a host's user-interface loop does between two editor idles.
    void hostTurn(TestEffect& target, EditorWindow& window) {
        // Messages are pumped first, so input and exposes sent to the window reach the frame
        // before the idle pass.
        window.pumpMessages();
        target.dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    void hostTurns(int turns) {
        for (int i = 0; i < turns; ++i)
            hostTurn(*effect, *parent);
    }
    // Waits for what the window system delivers in its own time (a loaded
    // machine may take many turns to expose a new window).
    bool hostTurnsUntil(const std::function<bool()>& done) { return hostTurnsUntil(*effect, *parent, done); }
    bool hostTurnsUntil(TestEffect& target, EditorWindow& window, const std::function<bool()>& done) {
        // A cap of 1000 turns stops the wait; the caller then sees the final done() come back
        // false.
        for (int i = 0; i < 1000 && !done(); ++i)
            hostTurn(target, window);
        return done();
    }
    std::vector<int> draws() {
        return {editor().a->draws, editor().b->draws, editor().c->draws, editor().d->draws, editor().e->draws};
    }

    std::unique_ptr<EditorWindow> parent;
    std::unique_ptr<TestEffect> effect;
};

TEST_F(RealWindow, PaintsWhenShownAndThenOnlyDirtyViews) {
    // e is the view the test waits on: once it has drawn, the first paint is taken to have
    // happened.
    ASSERT_TRUE(hostTurnsUntil([this] { return editor().e->draws > 0; })) << "no first paint";
    hostTurns(20);
    // Twenty more turns with nothing dirty leave every view at exactly one draw.
    EXPECT_EQ(draws(), (std::vector<int>{1, 1, 1, 1, 1}));
    // Only d is marked dirty, so d's count is the only one that rises.
    editor().d->setDirty(true);
    hostTurns(2);
    EXPECT_EQ(draws(), (std::vector<int>{1, 1, 1, 2, 1}));
}

TEST_F(RealWindow, PressesAndWheelTurnsArriveAsTheWindowSystemSendsThem) {
    hostTurns(5);
    native_input::press(frameWindow(), 60, 40, 1, 1);
    native_input::press(frameWindow(), 200, 30, 3, 2);
    // The wait itself is not checked; the size checks below report any press that never arrived.
    hostTurnsUntil([this] { return !editor().a->presses.empty() && !editor().c->presses.empty(); });
    hostTurns(2);
    ASSERT_EQ(editor().a->presses.size(), 1u);
    EXPECT_EQ(editor().a->presses[0].where, CPoint(60, 40));
    // (200, 30) lies in both b and c, and the press must reach only c, the view above.
    ASSERT_EQ(editor().c->presses.size(), 1u) << "the top-most view";
    EXPECT_EQ(editor().c->presses[0].where, CPoint(200, 30));
    EXPECT_TRUE(editor().b->presses.empty());
#if !defined(_WIN32)
    // Read from the events themselves, not from the pointer's state later.
    EXPECT_EQ(editor().a->presses[0].buttons, kLButton | kShift);
    EXPECT_EQ(editor().c->presses[0].buttons, kRButton | kControl);
#endif

    struct Turn {
        int delta;
        float distance;
    };
#if defined(_WIN32)
    // Windows reports 120 units per notch and the view receives delta / 120, so a delta of 40
    // arrives as one third.
    const Turn turns[] = {{120, 1.0f}, {-120, -1.0f}, {40, static_cast<float>(40 / 120.0)}, {240, 2.0f}};
#else
    // On X11 a turn of 240 arrives as two separate events of 1.0 each, so the expected list gains
    // a second 1.0 for it.
    const Turn turns[] = {{120, 1.0f}, {-120, -1.0f}, {240, 1.0f}};  // X11: one event per notch
#endif
    std::vector<float> expected;
    for (const Turn& turn : turns) {
        native_input::wheel(frameWindow(), 60, 40, turn.delta);
        expected.push_back(turn.distance);
#if !defined(_WIN32)
        if (turn.delta == 240)
            expected.push_back(turn.distance);
#endif
        // Each turn is waited for before the next one is sent, so the recorded distances keep the
        // order of the turns.
        hostTurnsUntil([&] { return editor().a->wheels.size() >= expected.size(); });
    }
    EXPECT_EQ(editor().a->wheels, expected);
#if !defined(_WIN32)
    // Buttons 6 and 7 turn the horizontal wheel.
    editor().a->axes.clear();
    native_input::press(frameWindow(), 60, 40, 6);
    native_input::press(frameWindow(), 60, 40, 7);
    hostTurnsUntil([this] { return editor().a->axes.size() >= 2; });
    EXPECT_EQ(editor().a->axes, (std::vector<int>{kMouseWheelAxisX, kMouseWheelAxisX}));
    // The horizontal turns also reach the distance overload, and the last one is recorded as 1.0.
    EXPECT_EQ(editor().a->wheels.back(), 1.0f);
#endif
}

TEST_F(RealWindow, TwoInstancesShareTheWindowSystemAndTheLastOneCleansUp) {
    EditorWindow secondParent(480, 160, true, "frame test 2");
    auto second = std::make_unique<TestEffect>();
    ASSERT_EQ(second->dispatch(effEditOpen, 0, 0, secondParent.handle()), 1);
    hostTurns(3);
    // The second instance gets its own turn with its own window, so it paints too.
    hostTurn(*second, secondParent);
#if defined(_WIN32)
    char expectedName[100];
    // The expected class name is "Plugin" followed by the module handle in uppercase hex,
    // zero-padded to two digits per pointer byte; with 8-byte pointers that makes 16 digits.
    std::snprintf(expectedName, sizeof expectedName, "Plugin%0*llX", static_cast<int>(sizeof(void*) * 2),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr))));
    EXPECT_STREQ(platform::Win32WindowSystem::windowClassName(), expectedName);
    // Two open frames mean two users of the one window class.
    EXPECT_EQ(platform::Win32WindowSystem::windowClassUsers(), 2);
    char first[100] = "";
    char other[100] = "";
    GetClassNameA(static_cast<HWND>(frameWindow()), first, sizeof first);
    GetClassNameA(static_cast<HWND>(second->testEditor().getFrame()->getSystemWindow()), other, sizeof other);
    EXPECT_STREQ(first, expectedName);
    EXPECT_STREQ(other, expectedName);
    WNDCLASSA info{};
    effect->dispatch(effEditClose);
    EXPECT_EQ(platform::Win32WindowSystem::windowClassUsers(), 1);
    // With one frame still open, the class stays registered.
    EXPECT_NE(GetClassInfoA(GetModuleHandleA(nullptr), expectedName, &info), 0) << "kept for the second frame";
    second->dispatch(effEditClose);
    EXPECT_EQ(platform::Win32WindowSystem::windowClassUsers(), 0);
    // GetClassInfoA answers 0 once the last frame has unregistered the class.
    EXPECT_EQ(GetClassInfoA(GetModuleHandleA(nullptr), expectedName, &info), 0) << "removed with the last frame";
#else
    // Both frames draw through one shared display connection.
    Display* shared = platform::X11Connection::display();
    EXPECT_NE(shared, nullptr);
    effect->dispatch(effEditClose);
    EXPECT_EQ(platform::X11Connection::display(), shared) << "kept for the second frame";
    const int drawsBefore = second->testEditor().e->draws;
    second->testEditor().e->setDirty(true);
    // The second frame keeps painting through the shared connection after the first has closed.
    EXPECT_TRUE(hostTurnsUntil(*second, secondParent, [&] { return second->testEditor().e->draws > drawsBefore; }))
        << "the second frame still paints";
    second->dispatch(effEditClose);
    EXPECT_EQ(platform::X11Connection::display(), nullptr) << "closed with the last frame";
#endif
}

#if !defined(_WIN32)
int foreignErrors = 0;
// Stands in for the host's own error handler; it counts every X error that reaches it and returns
// 0.
int countForeignError(Display*, XErrorEvent*) {
    ++foreignErrors;
    return 0;
}
#endif

TEST_F(RealWindow, AHostDestroyingItsWindowFirstLeavesTheFrameClosed) {
    effect->dispatch(effEditClose);
    // The same effect runs twice: once with the destruction noticed in idle passes before close,
    // and once with close following it at once.
    for (const bool seenBeforeClose : {true, false}) {
        SCOPED_TRACE(seenBeforeClose ? "destruction seen in an idle pass" : "closed at once");
#if !defined(_WIN32)
        // The host's own handler, there before the editor opens.
        foreignErrors = 0;
        // XSetErrorHandler returns the handler it replaces, which is restored after each round.
        const XErrorHandler before = XSetErrorHandler(countForeignError);
#endif
        // Each round needs a fresh parent, because the previous one has been destroyed or belonged
        // to an editor that is already closed.
        parent = std::make_unique<EditorWindow>(480, 160, true, "frame test");
        ASSERT_EQ(effect->dispatch(effEditOpen, 0, 0, parent->handle()), 1);
        ASSERT_TRUE(hostTurnsUntil([this] { return editor().e->draws > 0; }));
        parent->destroy();
        if (seenBeforeClose) {
            EXPECT_TRUE(hostTurnsUntil([this] { return !editor().getFrame()->isOpen(); }));
            editor().a->setDirty(true);
            hostTurns(3);
            // a keeps its single draw from the first paint; the dirty mark made after closing does
            // not lead to another.
            EXPECT_EQ(editor().a->draws, 1) << "a closed frame does not paint";
        }
        effect->dispatch(effEditClose);
        EXPECT_EQ(editor().getFrame(), nullptr);
#if !defined(_WIN32)
        // The module's errors stayed with the module; our handler is back.
        EXPECT_EQ(foreignErrors, 0);
        // Putting the old handler back returns the handler that was active, so countForeignError
        // coming back shows the editor left the host's handler in place.
        EXPECT_EQ(XSetErrorHandler(before), countForeignError);
#endif
    }
}

TEST_F(RealWindow, ParentsThatAreNotWindowsAreRefused) {
    effect->dispatch(effEditClose);
#if defined(_WIN32)
    void* const notWindows[] = {nullptr, reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7ff0))};
#else
    void* const notWindows[] = {nullptr, reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x3ffffff1))};
#endif
    // Each of these parents must answer 0 without leaving the editor half open.
    for (void* notWindow : notWindows)
        EXPECT_EQ(effect->dispatch(effEditOpen, 0, 0, notWindow), 0);
    EXPECT_EQ(effect->dispatch(effEditOpen, 0, 0, parent->handle()), 1) << "a real one still works";
}

}  // namespace
}  // namespace frame_test
