/*
 * X11 side of the test host window. The constructor opens a display connection of its own and
 * creates a child of the root window with a black background, listening for structure events. It
 * maps the window and blocks until MapNotify arrives, so the window is on screen before any test
 * uses it. Without a display both pointers stay null: run() then only polls done, calls idle and
 * sleeps, and the destructor does nothing. processCpuSeconds reads the process CPU-time clock.
 */
#include <X11/Xlib.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "TestHostWindow.h"
#include "platform/x11/OpenDisplay.h"

TestHostWindow::TestHostWindow(int screenH, int screenV, int width, int height) {
    // The host's own connection, apart from the module's.
    Display* display = platform::openDisplay();
    if (display == nullptr) {
        return;
    }
    connection = display;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = StructureNotifyMask;
    const Window made = XCreateWindow(display, RootWindow(display, screen), screenH, screenV,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height), 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, made, "Quorl controls test");
    XMapWindow(display, made);
    XEvent event;
    // The StructureNotifyMask set above is what makes the server send MapNotify; any events that
    // come before it are read and dropped.
    do {
        XNextEvent(display, &event);
    } while (event.type != MapNotify);
    XSync(display, False);
    window = reinterpret_cast<void*>(made);
}

TestHostWindow::~TestHostWindow() {
    if (connection == nullptr) {
        return;
    }
    auto* display = static_cast<Display*>(connection);
    XDestroyWindow(display, reinterpret_cast<Window>(window));
    XCloseDisplay(display);
}

bool TestHostWindow::run(const std::function<void()>& idle, const std::function<bool()>& done, int timeoutMs) {
    auto* display = static_cast<Display*>(connection);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        // Pending events are read and discarded only so the connection's queue keeps being emptied
        // while the test waits.
        while (display != nullptr && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
