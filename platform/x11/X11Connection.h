#pragma once
// The module's own connection to the X server. Every X11 window the module
// makes (frame windows, popup menus) and every drawing surface on such a
// window uses this one Display; the host's connection is never touched.
//
// The connection is opened by the first acquire() and closed by the last
// release(), so that an unloaded module leaves nothing behind (no open
// connection, no error handler of ours installed). While it is open an X
// error handler is installed that ignores BadWindow and BadDrawable errors on
// this connection only (a host may destroy its window, and our child with it,
// before the editor is closed); errors of other connections go to the handler
// that was installed before, which is put back on the last release().
//
// Events are read by pump(), which the frame runs in its idle pass and
// inside mouse loops (the host never reads our connection). Each event goes
// to the handler watching its window; events of unwatched windows are
// dropped, so a window of the module that reads its own events (a popup
// menu) must be watched while it exists.
#include <X11/Xlib.h>

namespace platform {

class X11Connection {
public:
    // Receives the events of one window.
    class EventHandler {
    public:
        virtual void handleEvent(XEvent& event) = 0;

    protected:
        ~EventHandler() = default;
    };

    // Opens the connection (first user) or shares it. Null when no display
    // can be opened; then release() must not be called.
    static Display* acquire();
    static void release();
    // The open connection, or null when nobody holds it.
    static Display* display();

    // Routes the events of window to handler; a null handler stops it.
    static void watch(Window window, EventHandler* handler);

    // Reads the pending events and hands them to their handlers. With
    // paintOnly, only Expose, GraphicsExpose, NoExpose and structure events
    // (DestroyNotify, UnmapNotify, ConfigureNotify...) are taken from the queue;
    // presses and keys stay queued in order for a later full pump.
    static void pump(bool paintOnly);

    // Sends buffered requests to the server now.
    static void flush();

    // Serial number of the last BadWindow or BadDrawable error this
    // connection's handler swallowed; 0 when none yet.
    static unsigned long lastIgnoredErrorSerial();

    // The visual and depth of a window made by the module (its child windows
    // take their parent's); the screen's default when the window is unknown.
    static Visual* visualOf(Window window);
    static int depthOf(Window window);
    static void rememberVisual(Window window, Visual* visual, int depth);
    static void forgetVisual(Window window);

    // Whether the X pointer mapping swaps the first and third buttons. X
    // reports buttons after this mapping (logical buttons): a press of the
    // physical left button of a swapped mouse already arrives as button 3.
    static bool buttonsSwapped();
};

// The connection for the drawing backend's window surfaces: null when the
// module holds none.
inline Display* x11Display() {
    return X11Connection::display();
}

}  // namespace platform
