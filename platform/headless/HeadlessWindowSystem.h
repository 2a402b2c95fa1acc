#pragma once
// A window system without a display, for tests: windows are pixel buffers in
// memory, and the pointer, the mouse buttons, the modifier keys and the clock
// come from the test.
//
//     platform::HeadlessWindowSystem headless;
//     platform::setWindowSystem(&headless);
//     platform::NativeWindow host = headless.createHostWindow(480, 160);
//     ... open an editor or a frame in host ...
//     headless.expose(frameWindow);                   // the first paint
//     headless.press(frameWindow, 50, 40, kMouseLeft);  // a left press at (50, 40)
//     platform::setWindowSystem(nullptr);
//
// Pointer and buttons. setPointer places the pointer in screen coordinates
// (every window sits at its screen origin, (0, 0) unless given); setButtons
// sets the physical buttons and modifier keys (MouseBits). mouseButtons()
// answers them with the left and right buttons exchanged when
// setButtonsSwapped(true), as the native systems do.
//
// Mouse loops. A control that follows a drag polls mouseButtons() and the
// pointer in a loop. queueSteps gives the loop a script: every call of
// mouseButtons() first takes the next step off the queue (pointer and
// buttons), so step i is what the loop sees on its i-th poll; when the queue
// is empty the state stays as the last step left it. Write the last step with
// the buttons released, or the loop never ends. setPollHook runs any code at
// every poll instead (after the step, if any).
//
// Clock. ticks() answers the scripted clock; sleep(ms) advances it by ms and
// returns at once; advanceClock moves it by hand. sleepCalls() and
// sleptMilliseconds() tell what was slept.
//
// Events. press, wheel and expose call the window's listener at once, the way
// the Windows message dispatch does; the post... forms queue the event for the
// next pumpEvents (X11's way). destroyHostWindow destroys a host window and
// its children: each child's listener gets windowDestroyed.
//
// Pixels. While a HeadlessWindowSystem exists, drawing contexts made on its
// child windows draw into an image of the window's size (it installs itself
// as the drawing backend's window surface opener); pixel() reads it back.
#include "platform/DrawSurface.h"
#include "platform/WindowSystem.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class HeadlessWindowSystem final : public WindowSystem {
public:
    struct Step {
        int h = 0;  // pointer, screen coordinates
        int v = 0;
        int buttons = 0;  // physical buttons and modifiers (MouseBits)
    };

    HeadlessWindowSystem();
    ~HeadlessWindowSystem() override;
    HeadlessWindowSystem(const HeadlessWindowSystem&) = delete;
    HeadlessWindowSystem& operator=(const HeadlessWindowSystem&) = delete;

    // --- scripting ---
    // A window standing for the host's editor window, at (screenH, screenV).
    NativeWindow createHostWindow(int width, int height, int screenH = 0, int screenV = 0);
    // Destroys a host window; its child windows get windowDestroyed.
    void destroyHostWindow(NativeWindow hostWindow);

    void setPointer(int screenH, int screenV);
    // Places the pointer at (h, v) relative to the window.
    void setPointerIn(NativeWindow window, int h, int v);
    void setButtons(int buttons);
    void setButtonsSwapped(bool swapped);
    void queueSteps(const std::vector<Step>& steps);
    std::size_t pendingSteps() const { return steps_.size(); }
    void setPollHook(std::function<void()> hook);

    void setClock(std::uint32_t milliseconds);
    void advanceClock(std::uint32_t milliseconds);
    int sleepCalls() const { return sleepCalls_; }
    std::uint64_t sleptMilliseconds() const { return sleptMilliseconds_; }

    // Delivered at once. press places the pointer at (h, v), sets the buttons
    // and calls windowPress with buttons -1, so the listener reads them back.
    void press(NativeWindow window, int h, int v, int buttons);
    void wheel(NativeWindow window, int h, int v, float distance, int axis = kWheelAxisY);
    // The whole window when no area is given.
    void expose(NativeWindow window);
    void expose(NativeWindow window, const WindowRect& area);
    // Queued for the next pumpEvents.
    void postPress(NativeWindow window, int h, int v, int buttons);
    void postWheel(NativeWindow window, int h, int v, float distance, int axis = kWheelAxisY);
    void postExpose(NativeWindow window, const WindowRect& area);
    std::size_t pendingEvents() const { return events_.size(); }

    // --- inspection ---
    // The child windows made and not yet destroyed.
    int childWindowCount() const;
    // The newest child window of a host window, or null.
    NativeWindow childOf(NativeWindow hostWindow) const;
    // 0xAARRGGBB (premultiplied) at (h, v) of a child window as last drawn;
    // 0 outside it or before any drawing.
    std::uint32_t pixel(NativeWindow window, int h, int v) const;
    int cursor(NativeWindow window) const;
    bool dropTargetActive(NativeWindow window) const;
    // initComponentLibrary calls minus exitComponentLibrary calls.
    int componentLibraryDepth() const { return componentDepth_; }
    int pumpCalls(PumpMode mode) const { return mode == PumpMode::kIdlePass ? idlePumps_ : paintPumps_; }

    // --- WindowSystem ---
    NativeWindow createChildWindow(NativeWindow parent, int width, int height, WindowListener* listener) override;
    void destroyChildWindow(NativeWindow window) override;
    bool resizeWindow(NativeWindow window, int width, int height) override;
    bool resizeWindowChain(NativeWindow window, int width, int height) override;
    bool windowPlacement(NativeWindow window, WindowRect& placement) override;
    bool windowScreenOrigin(NativeWindow window, int& h, int& v) override;
    void pumpEvents(PumpMode mode) override;
    bool pointerOnScreen(int& h, int& v) override;
    bool pointerInWindow(NativeWindow window, int& h, int& v) override;
    int mouseButtons() override;
    bool buttonsSwapped() override { return swapped_; }
    void setCursor(NativeWindow window, int cursorType) override;
    bool setDropTarget(NativeWindow window, bool active) override;
    bool initComponentLibrary() override;
    void exitComponentLibrary() override;
    std::uint32_t ticks() override { return clock_; }
    void sleep(std::uint32_t milliseconds) override;

private:
    struct Window;
    struct Event {
        enum class Kind { kPress, kWheel, kExpose } kind = Kind::kPress;
        NativeWindow window = nullptr;
        int h = 0;
        int v = 0;
        int buttons = 0;
        int axis = kWheelAxisY;
        float distance = 0.0f;
        WindowRect area;
    };

    Window* find(NativeWindow window) const;
    void deliver(const Event& event);
    void retire(Window& window);
    static std::unique_ptr<DrawSurface> openWindow(void* window);

    WindowSurfaceOpener previousOpener_ = nullptr;
    // Surfaces of destroyed windows: a drawing context may still hold a share.
    std::vector<std::unique_ptr<ImageSurface>> retired_;

    std::vector<std::unique_ptr<Window>> windows_;
    std::deque<Event> events_;
    std::deque<Step> steps_;
    std::function<void()> pollHook_;
    int pointerH_ = 0;
    int pointerV_ = 0;
    int buttons_ = 0;
    bool swapped_ = false;
    std::uint32_t clock_ = 1000;
    int sleepCalls_ = 0;
    std::uint64_t sleptMilliseconds_ = 0;
    int componentDepth_ = 0;
    int idlePumps_ = 0;
    int paintPumps_ = 0;
};

}  // namespace platform
