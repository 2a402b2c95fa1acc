#include <windows.h>

#include "platform/DrawSurface.h"
#include "platform/win32/GdiSurface.h"

namespace platform {

namespace {

// The window's own device context, released with the surface.
std::unique_ptr<DrawSurface> openWin32Window(void* window) {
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

WindowSurfaceOpener currentOpener = openWin32Window;

}  // namespace

std::unique_ptr<DrawSurface> openWindowSurface(void* window) {
    if (window == nullptr) {
        return nullptr;
    }
    return currentOpener(window);
}

WindowSurfaceOpener setWindowSurfaceOpener(WindowSurfaceOpener opener) {
    const WindowSurfaceOpener previous = currentOpener;
    currentOpener = opener != nullptr ? opener : openWin32Window;
    return previous;
}

}  // namespace platform
