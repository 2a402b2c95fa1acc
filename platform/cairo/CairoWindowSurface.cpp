/*
 * Opens a drawing surface on an X11 window by reading its size and visual, building a cairo Xlib
 * surface on them and handing the resulting context to a CairoSurface that owns it.
 */
#include <cairo-xlib.h>

#include <cstdint>

#include "platform/DrawSurface.h"
#include "platform/cairo/CairoSurface.h"
#include "platform/x11/X11Connection.h"

namespace platform {

// A surface on an X11 window of the module's own connection.
std::unique_ptr<DrawSurface> openNativeWindowSurface(void* window) {
    Display* display = x11Display();
    if (display == nullptr) {
        return nullptr;
    }
    const auto id = static_cast<Window>(reinterpret_cast<uintptr_t>(window));
    XWindowAttributes attributes{};
    // A window that cannot be queried or has no area gives no surface.
    if (XGetWindowAttributes(display, id, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0) {
        return nullptr;
    }
    cairo_surface_t* surface =
        cairo_xlib_surface_create(display, id, attributes.visual, attributes.width, attributes.height);
    cairo_t* context = cairo_create(surface);
    // The context holds its own reference to the surface, so this one is dropped at once.
    cairo_surface_destroy(surface);
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context);
        return nullptr;
    }
    return std::make_unique<CairoSurface>(context, true);
}

}  // namespace platform
