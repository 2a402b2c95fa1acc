/*
 * The given rectangle of the root window is read into an XImage and copied pixel by pixel into a
 * cairo RGB24 surface, which is written as a PNG. The result is true only when the PNG write
 * succeeds. An unopenable display or a failed grab gives false.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdint>

#include "ScreenGrab.h"
#include "platform/x11/OpenDisplay.h"

bool grabScreen(const char* path, int h, int v, int width, int height) {
    Display* display = platform::openDisplay();
    if (display == nullptr) {
        return false;
    }
    // AllPlanes with ZPixmap fetches whole pixel values. A null image means the grab failed, and
    // the file is not written.
    XImage* image = XGetImage(display, DefaultRootWindow(display), h, v, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    bool saved = false;
    if (image != nullptr) {
        // RGB24 stores each pixel as a 32-bit word with the top byte unused. Rows may be padded,
        // so each row is found by stride rather than width × 4.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        auto* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; y++) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
            for (int x = 0; x < width; x++) {
                // Only the low 24 bits are kept, which RGB24 reads as the pixel's colour.
                row[x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
            }
        }
        // Cairo must be told when its data has been written directly before the surface is used.
        cairo_surface_mark_dirty(surface);
        saved = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        XDestroyImage(image);
    }
    // The display opened above is closed whether or not the grab succeeded.
    XCloseDisplay(display);
    return saved;
}
