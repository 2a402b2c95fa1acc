/*
 * Gives the X11 parent window for a module's editor. Each window owns a Display connection from
 * platform::openDisplay, held in native_ and closed only in the destructor, so destroy() can
 * remove the window early while pumpMessages can still read events. A close is reported either
 * through a WM_DELETE_WINDOW client message or through a DestroyNotify for the window still held.
 * Capture converts an XImage pixel by pixel into 0xFFRRGGBB with the image's channel masks.
 */
#include "tools/host/EditorWindow.h"

#include "platform/x11/OpenDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

Display* displayOf(void* native) {
    return static_cast<Display*>(native);
}

Window windowOf(void* handle) {
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(handle));
}

Atom deleteAtom(Display* display) {
    return XInternAtom(display, "WM_DELETE_WINDOW", False);
}

// Scales one channel to 0..255 by shifting past the mask's low zero bits. For example, with mask
// 0xF800 the shift is 11 and the maximum 31: a value of 31 gives 255 and 16 gives 131. A zero mask
// gives 0.
int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255u / maximum);
}

}  // namespace

bool EditorWindow::available() {
    // Only looks for a non-empty DISPLAY; the connection can still fail, and the constructor then
    // leaves handle() null.
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

EditorWindow::EditorWindow(int width, int height, bool visible, const char* title)
    : width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)) {
    if (!available())
        return;
    Display* display = platform::openDisplay();
    if (display == nullptr)
        return;
    native_ = display;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width_),
                                              static_cast<unsigned>(height_), 0, BlackPixel(display, screen),
                                              BlackPixel(display, screen));
    XStoreName(display, window, title);
    Atom protocol = deleteAtom(display);
    XSetWMProtocols(display, window, &protocol, 1);
    // StructureNotifyMask brings the MapNotify awaited below and the DestroyNotify watched in
    // pumpMessages.
    XSelectInput(display, window, StructureNotifyMask);
    handle_ = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
    if (visible) {
        XMapWindow(display, window);
        // Shown before the editor opens in it, so its first paint is seen.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        XEvent event;
        while (std::chrono::steady_clock::now() < deadline) {
            if (XCheckTypedWindowEvent(display, window, MapNotify, &event))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Makes the new window exist on the server before its id is handed to effEditOpen.
    XSync(display, False);
}

EditorWindow::~EditorWindow() {
    // destroy() uses the connection, so it runs before the display is closed.
    destroy();
    if (native_ != nullptr)
        XCloseDisplay(displayOf(native_));
}

void EditorWindow::destroy() {
    if (handle_ == nullptr)
        return;
    XDestroyWindow(displayOf(native_), windowOf(handle_));
    XSync(displayOf(native_), False);
    handle_ = nullptr;
}

void EditorWindow::pumpMessages() {
    if (native_ == nullptr)
        return;
    Display* display = displayOf(native_);
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Any ClientMessage carrying the WM_DELETE_WINDOW atom counts; the atom is looked up again
        // for each event.
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteAtom(display))
            closeRequested_ = true;
        // After destroy() handle_ is null, so that window's own DestroyNotify does not set the
        // flag; only a destruction from elsewhere does.
        if (event.type == DestroyNotify && handle_ != nullptr && event.xdestroywindow.window == windowOf(handle_))
            closeRequested_ = true;
    }
}

void EditorWindow::resize(int width, int height) {
    if (handle_ == nullptr)
        return;
    width_ = std::clamp(width, 1, 8192);
    height_ = std::clamp(height, 1, 8192);
    XResizeWindow(displayOf(native_), windowOf(handle_), static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    XSync(displayOf(native_), False);
}

bool EditorWindow::capture(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (handle_ == nullptr)
        return false;
    Display* display = displayOf(native_);
    // Flushes this connection's pending requests before the attributes and pixels are read.
    XSync(display, False);
    // Only a viewable window has pixels to read (anything else is BadMatch).
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, windowOf(handle_), &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    // The editor's child window has the same depth, so its pixels are part of
    // the image.
    XImage* image = XGetImage(display, windowOf(handle_), 0, 0, static_cast<unsigned>(width_),
                              static_cast<unsigned>(height_), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    width = width_;
    height = height_;
    // The buffer is resized to width x height; every element is then written by the loop.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const auto red = static_cast<std::uint32_t>(channel(pixel, image->red_mask));
            const auto green = static_cast<std::uint32_t>(channel(pixel, image->green_mask));
            const auto blue = static_cast<std::uint32_t>(channel(pixel, image->blue_mask));
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
    XDestroyImage(image);
    return true;
}

bool EditorWindow::screenOrigin(int& x, int& y) const {
    if (handle_ == nullptr)
        return false;
    Display* display = displayOf(native_);
    Window child = 0;
    // The window's top-left corner translated into root-window coordinates; child is required by
    // the call but not used.
    return XTranslateCoordinates(display, windowOf(handle_), DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
}
