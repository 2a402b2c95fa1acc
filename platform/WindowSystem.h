#pragma once
// The window side of the platform: a child window inside the window a host
// gives the editor, the events it delivers, the pointer, the mouse buttons and
// modifier keys, the cursor, drag and drop, a millisecond clock and a sleep.
//
// Backends: platform/win32 (user32 and ole32), platform/x11 (Xlib, the
// module's own Display connection) and platform/headless (tests: no display,
// scripted pointer, buttons and clock). The toolkit reaches the one in use
// through windowSystem(); a test installs the headless one at run time:
//
//     platform::HeadlessWindowSystem headless;
//     platform::setWindowSystem(&headless);   // ... run the test ...
//     platform::setWindowSystem(nullptr);     // back to the native one
//
// Drawing into a window is the drawing backend's business
// (platform/DrawSurface.h, openWindowSurface); on X11 it uses the module's
// connection from platform/x11/X11Connection.h. Everything here runs on the
// host's user-interface thread.
#include <cstdint>

namespace platform {

// HWND on Windows, the X11 Window id (cast) on Linux, a headless window object
// under the headless system. Null means "no window".
using NativeWindow = void*;

// The bits mouseButtons() answers; the same values as the toolkit's kLButton,
// kMButton, kRButton, kShift, kControl and kAlt.
enum MouseBits : int {
    kMouseLeft = 1,
    kMouseMiddle = 2,
    kMouseRight = 4,
    kModifierShift = 8,
    kModifierControl = 16,
    kModifierAlt = 32,
};

// The toolkit's cursor types (kCursorDefault ... kCursorHand).
enum CursorType : int {
    kCursorTypeDefault = 0,
    kCursorTypeWait = 1,
    kCursorTypeHSize = 2,
    kCursorTypeVSize = 3,
    kCursorTypeSizeAll = 4,
    kCursorTypeNESWSize = 5,
    kCursorTypeNWSESize = 6,
    kCursorTypeCopy = 7,
    kCursorTypeNotAllowed = 8,
    kCursorTypeHand = 9,
};

// Wheel axes, as the toolkit's kMouseWheelAxisX and kMouseWheelAxisY.
enum WheelAxis : int { kWheelAxisX = 0, kWheelAxisY = 1 };

// Left, top, right and bottom in window pixels; right and bottom exclusive.
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What a child window reports to its owner (the frame). Calls come from the
// native message dispatch (Windows: the window procedure, inside the host's
// message loop) or from pumpEvents (X11 and headless).
class WindowListener {
public:
    // A left, middle or right button went down at (h, v), window coordinates.
    // buttons is -1 when the owner is to read the buttons at call time, else
    // the buttons and modifiers of the event itself. The native backends pass
    // the event's own: by the time the owner reads the live state, a short
    // click may be over.
    virtual void windowPress(int h, int v, int buttons) = 0;
    // A wheel turn at (h, v); one notch is 1.0, away from the user (or to the
    // right on the horizontal axis) positive.
    virtual void windowWheel(int h, int v, int axis, float distance) = 0;
    // Part of the window needs painting. nativeContext is the device context
    // of the paint (Windows' BeginPaint HDC); null elsewhere, where a drawing
    // context made on the window is the target.
    virtual void windowPaint(const WindowRect& area, void* nativeContext) = 0;
    // The window is gone (its parent was destroyed by the host): no further
    // calls follow, and destroyChildWindow on it only forgets it.
    virtual void windowDestroyed() = 0;

protected:
    ~WindowListener() = default;
};

// What pumpEvents delivers.
enum class PumpMode {
    // Windows: the mouse messages already queued for the module's windows
    // (the host's message loop delivers the rest); X11: every pending event
    // of the module's connection; headless: every queued event.
    kIdlePass,
    // Paint and destroy events only, as a mouse-tracking loop needs: presses
    // and wheel turns stay queued until the next idle pass.
    kPaintOnly,
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // A visible child window of width x height at (0, 0) inside parent,
    // reporting to listener. Null when parent is null or not a window, or
    // when there is no display.
    virtual NativeWindow createChildWindow(NativeWindow parent, int width, int height, WindowListener* listener) = 0;
    // Destroys a window made by createChildWindow, without calling its
    // listener again. A window already destroyed with its parent is only
    // forgotten.
    virtual void destroyChildWindow(NativeWindow window) = 0;
    // Resizes the child window without moving it.
    virtual bool resizeWindow(NativeWindow window, int width, int height) = 0;
    // Resizes the window and then its ancestors so that each keeps its
    // margin around the new size; stops at a window that clearly belongs to
    // the host. Answers true. Where the host's windows are out of reach (X11),
    // only the child window is resized.
    virtual bool resizeWindowChain(NativeWindow window, int width, int height) = 0;
    // The window's rectangle in its parent's coordinates.
    virtual bool windowPlacement(NativeWindow window, WindowRect& placement) = 0;
    // The window's top-left corner in screen coordinates.
    virtual bool windowScreenOrigin(NativeWindow window, int& h, int& v) = 0;

    // Delivers pending events to the listeners (see PumpMode).
    virtual void pumpEvents(PumpMode mode) = 0;

    // The pointer in screen coordinates.
    virtual bool pointerOnScreen(int& h, int& v) = 0;
    // The pointer relative to the window's top-left corner.
    virtual bool pointerInWindow(NativeWindow window, int& h, int& v) = 0;
    // Mouse buttons and Shift, Ctrl, Alt at the moment of the call
    // (MouseBits). With swapped buttons the physical left button reports
    // kMouseRight and the physical right button kMouseLeft.
    virtual int mouseButtons() = 0;
    // Whether the system swaps the primary and secondary buttons.
    virtual bool buttonsSwapped() = 0;

    // Shows a cursor of the given type over the window; kCursorTypeDefault,
    // kCursorTypeCopy and unknown types restore the window's own cursor.
    virtual void setCursor(NativeWindow window, int cursorType) = 0;

    // Accepts (or stops accepting) drops on the window. No view takes a drop:
    // a drop is refused and does nothing.
    virtual bool setDropTarget(NativeWindow window, bool active) = 0;
    // The component library drag and drop needs (OleInitialize and
    // OleUninitialize on Windows; nothing elsewhere). Calls nest.
    virtual bool initComponentLibrary() = 0;
    virtual void exitComponentLibrary() = 0;

    // Milliseconds from a monotonic clock, wrapping at 32 bits.
    virtual std::uint32_t ticks() = 0;
    // Sleeps the calling thread.
    virtual void sleep(std::uint32_t milliseconds) = 0;
};

// The window system in use: the one installed by setWindowSystem, else the
// platform's native one.
WindowSystem& windowSystem();
// Installs a window system (not owned); null goes back to the native one.
// Install before any frame exists and remove after the last one is gone.
void setWindowSystem(WindowSystem* system);
// The platform's own window system (win32 or x11).
WindowSystem& nativeWindowSystem();

}  // namespace platform
