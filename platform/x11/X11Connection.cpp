#include "platform/x11/X11Connection.h"

#include "platform/x11/OpenDisplay.h"

#include <X11/Xproto.h>

#include <unordered_map>

namespace platform {

namespace {

struct VisualInfo {
    Visual* visual = nullptr;
    int depth = 0;
};

// All of it belongs to the user-interface thread.
struct ConnectionState {
    Display* display = nullptr;
    int users = 0;
    XErrorHandler previousHandler = nullptr;
    int renderFirstError = -1;
    unsigned long lastIgnoredSerial = 0;
    bool buttonsSwapped = false;
    std::unordered_map<Window, X11Connection::EventHandler*> handlers;
    std::unordered_map<Window, VisualInfo> visuals;
};

ConnectionState& state() {
    static ConnectionState connection;
    return connection;
}

constexpr int kRenderBadPicture = 1;  // offset of BadPicture among RENDER's errors

// A host may destroy its window, and ours inside it, at any moment; requests
// on our window that were already on their way then fail. Those errors are
// expected and must not end the host; every other error, and every error of
// another connection, goes to the handler that was there before.
int handleError(Display* display, XErrorEvent* error) {
    ConnectionState& s = state();
    if (display == s.display && s.display != nullptr) {
        const int code = error->error_code;
        const bool vanished = code == BadWindow || code == BadDrawable || code == BadGC ||
                              (s.renderFirstError >= 0 && code == s.renderFirstError + kRenderBadPicture);
        if (vanished) {
            s.lastIgnoredSerial = error->serial;
            return 0;
        }
    }
    return s.previousHandler != nullptr ? s.previousHandler(display, error) : 0;
}

bool readButtonsSwapped(Display* display) {
    unsigned char map[256];
    const int count = XGetPointerMapping(display, map, static_cast<int>(sizeof map));
    return count >= 3 && map[0] == 3 && map[2] == 1;
}

Bool isPaintOrStructure(Display*, XEvent* event, XPointer) {
    switch (event->type) {
        case Expose:
        case GraphicsExpose:
        case NoExpose:
        case DestroyNotify:
        case UnmapNotify:
        case MapNotify:
        case ConfigureNotify:
        case ReparentNotify:
        case GravityNotify:
        case CirculateNotify:
            return True;
        default:
            return False;
    }
}

void dispatch(XEvent& event) {
    ConnectionState& s = state();
    const auto found = s.handlers.find(event.xany.window);
    if (found != s.handlers.end() && found->second != nullptr)
        found->second->handleEvent(event);
}

}  // namespace

Display* X11Connection::acquire() {
    ConnectionState& s = state();
    if (s.users == 0) {
        Display* display = platform::openDisplay();
        if (display == nullptr)
            return nullptr;
        s.display = display;
        s.previousHandler = XSetErrorHandler(handleError);
        int major = 0;
        int firstEvent = 0;
        int firstError = 0;
        s.renderFirstError = XQueryExtension(display, "RENDER", &major, &firstEvent, &firstError) ? firstError : -1;
        s.buttonsSwapped = readButtonsSwapped(display);
        s.lastIgnoredSerial = 0;
    }
    ++s.users;
    return s.display;
}

void X11Connection::release() {
    ConnectionState& s = state();
    if (s.users <= 0)
        return;
    if (--s.users > 0)
        return;
    // Errors of requests still in flight arrive while our handler is in place.
    XSync(s.display, False);
    XCloseDisplay(s.display);
    s.display = nullptr;
    s.handlers.clear();
    s.visuals.clear();
    const XErrorHandler current = XSetErrorHandler(s.previousHandler);
    if (current != handleError) {
        // Somebody installed a handler after ours: theirs stays.
        XSetErrorHandler(current);
    }
    s.previousHandler = nullptr;
}

Display* X11Connection::display() {
    return state().display;
}

void X11Connection::watch(Window window, EventHandler* handler) {
    ConnectionState& s = state();
    if (handler != nullptr)
        s.handlers[window] = handler;
    else
        s.handlers.erase(window);
}

void X11Connection::pump(bool paintOnly) {
    Display* display = state().display;
    if (display == nullptr)
        return;
    XEvent event;
    if (paintOnly) {
        XEventsQueued(display, QueuedAfterFlush);
        while (XCheckIfEvent(display, &event, isPaintOrStructure, nullptr))
            dispatch(event);
        return;
    }
    // A handler may open a nested pump (a mouse loop); each event is taken off
    // the queue before it is handled, so none is seen twice.
    while (state().display == display && XPending(display) > 0) {
        XNextEvent(display, &event);
        dispatch(event);
    }
}

void X11Connection::flush() {
    if (state().display != nullptr)
        XFlush(state().display);
}

unsigned long X11Connection::lastIgnoredErrorSerial() {
    return state().lastIgnoredSerial;
}

Visual* X11Connection::visualOf(Window window) {
    ConnectionState& s = state();
    const auto found = s.visuals.find(window);
    if (found != s.visuals.end())
        return found->second.visual;
    return s.display != nullptr ? DefaultVisual(s.display, DefaultScreen(s.display)) : nullptr;
}

int X11Connection::depthOf(Window window) {
    ConnectionState& s = state();
    const auto found = s.visuals.find(window);
    if (found != s.visuals.end())
        return found->second.depth;
    return s.display != nullptr ? DefaultDepth(s.display, DefaultScreen(s.display)) : 0;
}

void X11Connection::rememberVisual(Window window, Visual* visual, int depth) {
    state().visuals[window] = VisualInfo{visual, depth};
}

void X11Connection::forgetVisual(Window window) {
    state().visuals.erase(window);
}

bool X11Connection::buttonsSwapped() {
    return state().buttonsSwapped;
}

}  // namespace platform
