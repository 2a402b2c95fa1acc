/*
 * Implements the platform window layer on X11 by making frame windows as children of a
 * host-supplied parent, on the module's shared X11Connection. Each window created gets a
 * ChildWindow handler, registered with X11Connection::watch and owned by children_ under its
 * NativeWindow handle. pumpEvents hands control to X11Connection::pump, which routes events to
 * those handlers; they turn Expose, ButtonPress and DestroyNotify into WindowListener calls. A
 * successful createChildWindow keeps one connection reference, and destroyChildWindow releases it.
 * A window the server destroyed first is marked destroyed, so later resize, placement and cursor
 * calls on it do nothing and return false where they return a value.
 */
#include "platform/x11/X11WindowSystem.h"

#include "platform/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace platform {

namespace {

// The XID travels in the pointer bits of NativeWindow; toXid and fromXid convert through
// uintptr_t, so fromXid(toXid(h)) gives back h.
Window toXid(NativeWindow window) {
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(window));
}

NativeWindow fromXid(Window window) {
    return reinterpret_cast<NativeWindow>(static_cast<std::uintptr_t>(window));
}

// Example: a state of ShiftMask|Mod1Mask gives kModifierShift|kModifierAlt; other modifier masks
// are dropped.
int modifierBits(unsigned int state) {
    return ((state & ShiftMask) != 0 ? kModifierShift : 0) | ((state & ControlMask) != 0 ? kModifierControl : 0) |
           ((state & Mod1Mask) != 0 ? kModifierAlt : 0);
}

// X reports logical buttons (after the pointer mapping), which is what the
// toolkit's bits mean: a swapped mouse's physical left button is button 3.
int buttonBits(unsigned int state) {
    return ((state & Button1Mask) != 0 ? kMouseLeft : 0) | ((state & Button2Mask) != 0 ? kMouseMiddle : 0) |
           ((state & Button3Mask) != 0 ? kMouseRight : 0) | modifierBits(state);
}

// Buttons other than 1 to 3 give 0, which press reads as "not a click" after the wheel buttons
// have been handled.
int buttonBit(unsigned int button) {
    switch (button) {
        case Button1:
            return kMouseLeft;
        case Button2:
            return kMouseMiddle;
        case Button3:
            return kMouseRight;
        default:
            return 0;
    }
}

// The root fields are relative to the root window, the window fields to the queried window, and
// mask holds the button and modifier state.
struct PointerState {
    int rootH = 0;
    int rootV = 0;
    int windowH = 0;
    int windowV = 0;
    unsigned int mask = 0;
};

// False when the pointer is on another screen than the window's.
bool queryPointer(Display* display, Window window, PointerState& pointer) {
    Window root = 0;
    Window child = 0;
    return XQueryPointer(display, window, &root, &child, &pointer.rootH, &pointer.rootV, &pointer.windowH,
                         &pointer.windowV, &pointer.mask) != 0;
}

// XC_num_glyphs is not a glyph; setCursor reads it as "undefine the cursor". Every cursor type not
// listed here, arrow included, takes that path.
unsigned int cursorShape(int cursorType) {
    switch (cursorType) {
        case kCursorTypeWait:
            return XC_watch;
        case kCursorTypeHSize:
            return XC_sb_h_double_arrow;
        case kCursorTypeVSize:
            return XC_sb_v_double_arrow;
        case kCursorTypeSizeAll:
            return XC_fleur;
        case kCursorTypeNESWSize:
            return XC_bottom_left_corner;
        case kCursorTypeNWSESize:
            return XC_bottom_right_corner;
        case kCursorTypeNotAllowed:
            return XC_X_cursor;
        case kCursorTypeHand:
            return XC_hand2;
        default:
            return XC_num_glyphs;  // the window's own cursor
    }
}

}  // namespace

// Turns the events of one frame window into listener calls.
class X11WindowSystem::ChildWindow final : public X11Connection::EventHandler {
public:
    ChildWindow(Window window, WindowListener* listener) : window_(window), listener_(listener) {}

    Window window() const { return window_; }
    bool destroyed() const { return destroyed_; }

    // Only these event types matter, because the window selects Exposure, ButtonPress and
    // StructureNotify; ConfigureNotify and the others that StructureNotify brings are ignored.
    void handleEvent(XEvent& event) override {
        switch (event.type) {
            case Expose:
                addExposed(event.xexpose);
                break;
            case ButtonPress:
                press(event.xbutton);
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == window_)
                    vanish();
                break;
            default:
                break;
        }
    }

private:
    // Expose comes in pieces; the frame paints their union once, after the
    // last piece (count 0).
    void addExposed(const XExposeEvent& expose) {
        // Converts x, y, width and height to exclusive right and bottom edges. Example: a piece at
        // (0,0) sized 10x10 with count 1, then (20,5) sized 5x5 with count 0, paints {0,0,25,10}
        // once.
        const WindowRect piece{expose.x, expose.y, expose.x + expose.width, expose.y + expose.height};
        if (!hasExposed_) {
            exposed_ = piece;
            hasExposed_ = true;
        } else {
            exposed_.left = std::min(exposed_.left, piece.left);
            exposed_.top = std::min(exposed_.top, piece.top);
            exposed_.right = std::max(exposed_.right, piece.right);
            exposed_.bottom = std::max(exposed_.bottom, piece.bottom);
        }
        // Clearing the flag makes the next Expose burst start a fresh union rather than growing
        // this one.
        if (expose.count == 0) {
            hasExposed_ = false;
            listener_->windowPaint(exposed_, nullptr);
        }
    }

    void press(const XButtonEvent& button) {
        switch (button.button) {
            // Each wheel button press is one notch. Button 4 gives +1 and 5 gives -1 on the
            // vertical axis; 7 gives +1 and 6 gives -1 on the horizontal axis. Releases are not
            // selected, so nothing follows.
            case 4:
            case 5:
                listener_->windowWheel(button.x, button.y, kWheelAxisY, button.button == 4 ? 1.0f : -1.0f);
                return;
            case 6:
            case 7:
                listener_->windowWheel(button.x, button.y, kWheelAxisX, button.button == 7 ? 1.0f : -1.0f);
                return;
            default:
                break;
        }
        // Buttons 8 and up are dropped without a call.
        const int bit = buttonBit(button.button);
        if (bit == 0)
            return;
        // The state is from before this press; the pressed button joins it.
        listener_->windowPress(button.x, button.y, buttonBits(button.state) | bit);
    }

    // The listener call comes last, so nothing of this object is touched after it, should the
    // listener destroy the window through destroyChildWindow and so delete this handler.
    void vanish() {
        destroyed_ = true;
        X11Connection::watch(window_, nullptr);
        X11Connection::forgetVisual(window_);
        listener_->windowDestroyed();
    }

    Window window_;
    WindowListener* listener_;
    // Once set, no request is sent for window_ any more, since its XID is gone on the server.
    bool destroyed_ = false;
    bool hasExposed_ = false;
    WindowRect exposed_;
};

X11WindowSystem::X11WindowSystem() = default;
X11WindowSystem::~X11WindowSystem() = default;

// Handles not made by createChildWindow, and ones already destroyed through destroyChildWindow,
// give null.
X11WindowSystem::ChildWindow* X11WindowSystem::find(NativeWindow window) const {
    const auto found = children_.find(window);
    return found != children_.end() ? found->second.get() : nullptr;
}

// On any failure this returns null and keeps no connection reference. On success, the reference
// from acquire is held until destroyChildWindow.
NativeWindow X11WindowSystem::createChildWindow(NativeWindow parent, int width, int height, WindowListener* listener) {
    if (parent == nullptr || listener == nullptr)
        return nullptr;
    Display* display = X11Connection::acquire();
    if (display == nullptr)
        return nullptr;
    const Window parentId = toXid(parent);
    // An id that is not a window fails here (the BadWindow is swallowed by
    // our handler) instead of failing the creation later.
    XWindowAttributes parentAttributes{};
    if (XGetWindowAttributes(display, parentId, &parentAttributes) == 0 || parentAttributes.c_class != InputOutput) {
        X11Connection::release();
        return nullptr;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // no clearing before our own paint
    attributes.border_pixel = 0;
    attributes.colormap = parentAttributes.colormap;
    attributes.event_mask = ExposureMask | ButtonPressMask | StructureNotifyMask;
    // The serial XCreateWindow will get; any swallowed error with a serial at or above it came
    // from the creation, the mapping or the sync.
    const unsigned long creation = NextRequest(display);
    const Window window =
        XCreateWindow(display, parentId, 0, 0, static_cast<unsigned>(std::max(1, width)),
                      static_cast<unsigned>(std::max(1, height)), 0, parentAttributes.depth, InputOutput,
                      parentAttributes.visual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    XMapWindow(display, window);
    // The parent may vanish between the two requests: only the round trip
    // tells whether the window really exists.
    XSync(display, False);
    if (X11Connection::lastIgnoredErrorSerial() >= creation) {
        X11Connection::release();
        return nullptr;
    }
    // The window is registered only once the round trip has shown it exists, so no handler is left
    // for a window that failed.
    X11Connection::rememberVisual(window, parentAttributes.visual, parentAttributes.depth);
    auto child = std::make_unique<ChildWindow>(window, listener);
    X11Connection::watch(window, child.get());
    const NativeWindow handle = fromXid(window);
    children_[handle] = std::move(child);
    return handle;
}

void X11WindowSystem::destroyChildWindow(NativeWindow window) {
    const auto found = children_.find(window);
    if (found == children_.end())
        return;
    // Uses the connection acquired at creation; the release below drops that reference only after
    // the last request.
    Display* display = X11Connection::display();
    // For a window the server already destroyed, vanish has already unwatched it and forgotten its
    // visual.
    if (!found->second->destroyed()) {
        X11Connection::watch(toXid(window), nullptr);
        X11Connection::forgetVisual(toXid(window));
        XDestroyWindow(display, toXid(window));
        // A window that died with its parent unseen gives BadWindow here; it
        // must arrive while our handler is still installed.
        XSync(display, False);
    }
    // Erasing the entry deletes the ChildWindow; the release pairs with the acquire in
    // createChildWindow.
    children_.erase(found);
    X11Connection::release();
}

bool X11WindowSystem::resizeWindow(NativeWindow window, int width, int height) {
    const ChildWindow* child = find(window);
    if (child == nullptr || child->destroyed())
        return false;
    XResizeWindow(X11Connection::display(), child->window(), static_cast<unsigned>(std::max(1, width)),
                  static_cast<unsigned>(std::max(1, height)));
    X11Connection::flush();
    return true;
}

bool X11WindowSystem::resizeWindowChain(NativeWindow window, int width, int height) {
    // The host's windows belong to the host's connection and its own layout.
    return resizeWindow(window, width, height);
}

// XGetGeometry reports the position relative to the parent and leaves out the border. Example:
// x=10, y=20, 480x160 gives {10,20,490,180}.
bool X11WindowSystem::windowPlacement(NativeWindow window, WindowRect& placement) {
    const ChildWindow* child = find(window);
    if (child == nullptr || child->destroyed())
        return false;
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (XGetGeometry(X11Connection::display(), child->window(), &root, &x, &y, &width, &height, &border, &depth) == 0)
        return false;
    placement = {x, y, x + static_cast<int>(width), y + static_cast<int>(height)};
    return true;
}

// Checks no entry in children_, so any window id works. The origin is in the default root window's
// coordinates, and false comes back when the call fails.
bool X11WindowSystem::windowScreenOrigin(NativeWindow window, int& h, int& v) {
    Display* display = X11Connection::display();
    if (display == nullptr || window == nullptr)
        return false;
    Window childAtPoint = 0;
    return XTranslateCoordinates(display, toXid(window), DefaultRootWindow(display), 0, 0, &h, &v, &childAtPoint) != 0;
}

void X11WindowSystem::pumpEvents(PumpMode mode) {
    X11Connection::pump(mode == PumpMode::kPaintOnly);
}

// Gives false when no display is open or the pointer is on another screen.
bool X11WindowSystem::pointerOnScreen(int& h, int& v) {
    Display* display = X11Connection::display();
    PointerState pointer;
    if (display == nullptr || !queryPointer(display, DefaultRootWindow(display), pointer))
        return false;
    h = pointer.rootH;
    v = pointer.rootV;
    return true;
}

// Windows not in children_ are accepted too; only a known child that is already destroyed is
// refused.
bool X11WindowSystem::pointerInWindow(NativeWindow window, int& h, int& v) {
    Display* display = X11Connection::display();
    const ChildWindow* child = find(window);
    PointerState pointer;
    if (display == nullptr || window == nullptr || (child != nullptr && child->destroyed()) ||
        !queryPointer(display, toXid(window), pointer))
        return false;
    h = pointer.windowH;
    v = pointer.windowV;
    return true;
}

// Gives 0 both when no display is open and when the pointer is on another screen.
int X11WindowSystem::mouseButtons() {
    Display* display = X11Connection::display();
    PointerState pointer;
    if (display == nullptr || !queryPointer(display, DefaultRootWindow(display), pointer))
        return 0;
    return buttonBits(pointer.mask);
}

bool X11WindowSystem::buttonsSwapped() {
    return X11Connection::buttonsSwapped();
}

void X11WindowSystem::setCursor(NativeWindow window, int cursorType) {
    const ChildWindow* child = find(window);
    Display* display = X11Connection::display();
    if (child == nullptr || child->destroyed() || display == nullptr)
        return;
    const unsigned int shape = cursorShape(cursorType);
    // With no cursor of its own, an X window shows its parent's cursor.
    if (shape == XC_num_glyphs) {
        XUndefineCursor(display, child->window());
    } else {
        // The server keeps the cursor as long as the window uses it.
        const Cursor cursor = XCreateFontCursor(display, shape);
        XDefineCursor(display, child->window(), cursor);
        XFreeCursor(display, cursor);
    }
    XFlush(display);
}

bool X11WindowSystem::setDropTarget(NativeWindow window, bool /*active*/) {
    // No view accepts a drop, so no drag-and-drop protocol is spoken: a drop
    // on the window is refused by the dragging client.
    return find(window) != nullptr;
}

std::uint32_t X11WindowSystem::ticks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t milliseconds =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(milliseconds);
}

void X11WindowSystem::sleep(std::uint32_t milliseconds) {
    // Example: 1500 ms becomes {1 s, 500000000 ns}.
    timespec wait{static_cast<time_t>(milliseconds / 1000u), static_cast<long>(milliseconds % 1000u) * 1000000L};
    // On EINTR, nanosleep writes the time left into wait, so each retry sleeps only the rest; any
    // other error ends the wait.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// A function-local static, so one instance is built on the first call, and C++11 makes that
// initialization thread-safe.
WindowSystem& nativeWindowSystem() {
    static X11WindowSystem system;
    return system;
}

}  // namespace platform
