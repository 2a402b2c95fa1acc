#include <windows.h>

#include "platform/DrawSurface.h"
#include "platform/win32/GdiSurface.h"

namespace platform {

// The window's own device context, released with the surface.
std::unique_ptr<DrawSurface> openNativeWindowSurface(void* window) {
    auto* hwnd = static_cast<HWND>(window);
    if (!IsWindow(hwnd)) {
        return nullptr;
    }
    HDC context = GetDC(hwnd);
    if (context == nullptr) {
        return nullptr;
    }
    return std::make_unique<GdiSurface>(context, GdiSurface::Ownership::windowContext, hwnd);
}

}  // namespace platform
