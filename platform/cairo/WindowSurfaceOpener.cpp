/*
 * Routes window-surface requests to a replaceable opener function. Until one is set, or after a
 * null one is set, every request yields no surface, and a null window never reaches the opener.
 */
#include "platform/DrawSurface.h"

namespace platform {

namespace {

std::unique_ptr<DrawSurface> openNothing(void* /*window*/) {
    return nullptr;
}

WindowSurfaceOpener currentOpener = openNothing;

}  // namespace

std::unique_ptr<DrawSurface> openWindowSurface(void* window) {
    if (window == nullptr) {
        return nullptr;
    }
    return currentOpener(window);
}

WindowSurfaceOpener setWindowSurfaceOpener(WindowSurfaceOpener opener) {
    const WindowSurfaceOpener previous = currentOpener;
    currentOpener = opener != nullptr ? opener : openNothing;
    return previous;
}

}  // namespace platform
