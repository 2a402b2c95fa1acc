/*
 * Clips copy rectangles for every surface backend and sends window-surface creation through a
 * replaceable opener function. limitCopyArea works in 64-bit arithmetic, so offsets near the int32
 * limits cannot overflow before they are clamped. openWindowSurface calls whichever opener
 * setWindowSurfaceOpener last installed; at start that is the platform's own.
 */
#include "platform/DrawSurface.h"

#include <algorithm>

namespace platform {

bool limitCopyArea(int32_t sourceWidth, int32_t sourceHeight, const SurfaceRect& bounds, SurfacePoint& source,
                   SurfaceRect& dest) {
    // Example: a 100x100 source, source (-3, 5), dest {10,10,20,20} and bounds {0,0,15,100}. Width
    // 10 drops to 7 and dx moves to 13. The bounds then cut right to 15, so the result is source
    // (0, 5) and dest {13,10,15,20}.
    int64_t width = int64_t{dest.right} - dest.left;
    int64_t height = int64_t{dest.bottom} - dest.top;
    int64_t sx = source.x, sy = source.y, dx = dest.left, dy = dest.top;
    if (sx < 0) {
        width += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        height += sy;
        dy -= sy;
        sy = 0;
    }
    width = std::min<int64_t>(width, sourceWidth - sx);
    height = std::min<int64_t>(height, sourceHeight - sy);
    if (width <= 0 || height <= 0) {
        return false;
    }
    const int64_t left = std::max<int64_t>(dx, bounds.left);
    const int64_t top = std::max<int64_t>(dy, bounds.top);
    const int64_t right = std::min<int64_t>(dx + width, bounds.right);
    const int64_t bottom = std::min<int64_t>(dy + height, bounds.bottom);
    if (left >= right || top >= bottom) {
        return false;
    }
    // Source moves by as much as bounds cut off dest's left and top, so each destination pixel
    // still takes the source pixel it did before. Every result lies within bounds or the source,
    // so it fits in int32.
    source = {static_cast<int32_t>(sx + (left - dx)), static_cast<int32_t>(sy + (top - dy))};
    dest = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
            static_cast<int32_t>(bottom)};
    return true;
}

namespace {

WindowSurfaceOpener currentOpener = openNativeWindowSurface;

}  // namespace

std::unique_ptr<DrawSurface> openWindowSurface(void* window) {
    if (window == nullptr) {
        return nullptr;
    }
    return currentOpener(window);
}

WindowSurfaceOpener setWindowSurfaceOpener(WindowSurfaceOpener opener) {
    const WindowSurfaceOpener previous = currentOpener;
    // Null falls back to the native opener, so currentOpener is never null and openWindowSurface
    // calls it without a check.
    currentOpener = opener != nullptr ? opener : openNativeWindowSurface;
    return previous;
}

}  // namespace platform
