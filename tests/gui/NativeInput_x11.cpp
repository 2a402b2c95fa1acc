/*
 * Sends synthetic ButtonPress events to a window over one display connection, opened on the first
 * call and reused after. If that connection cannot be opened it stays null, and every press and
 * wheel turn does nothing.
 */
#include "tests/gui/NativeInput.h"

#include "platform/x11/OpenDisplay.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace native_input {

namespace {

Display* connection() {
    static Display* display = platform::openDisplay();
    return display;
}

}  // namespace

void press(void* window, int h, int v, int button, int modifiers) {
    Display* display = connection();
    if (display == nullptr)
        return;
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = display;
    event.xbutton.window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(window));
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x = h;
    event.xbutton.y = v;
    event.xbutton.button = static_cast<unsigned>(button);
    event.xbutton.state = ((modifiers & 1) != 0 ? ShiftMask : 0u) | ((modifiers & 2) != 0 ? ControlMask : 0u);
    event.xbutton.same_screen = True;
    XSendEvent(display, event.xbutton.window, False, ButtonPressMask, &event);
    // XSync waits until the server has processed the sent event, so the event is queued for the
    // window before the call returns.
    XSync(display, False);
}

void wheel(void* window, int h, int v, int delta) {
    // The integer division truncates toward zero: a delta of 250 gives two button 4 presses, -240
    // two button 5 presses, and -119 none. The loop steps the count back toward zero, one press
    // per notch.
    for (int notches = delta / 120; notches != 0; notches += notches > 0 ? -1 : 1)
        press(window, h, v, notches > 0 ? 4 : 5);
}

}  // namespace native_input
