/*
 * Gives the Win32 parent window for a module's editor: one process-wide window class registered on
 * first use, a fixed style whose outer size is worked out from the wanted client size, and a
 * window procedure that turns WM_CLOSE into the closeRequested_ flag instead of destroying the
 * window. Capture copies the client area into a top-down 32-bit DIB section.
 */
#include "tools/host/EditorWindow.h"

#include <ole2.h>
#include <windows.h>

#include <algorithm>

namespace {

const char kClassName[] = "QuorlHostEditorParent";

// GWLP_USERDATA points at closeRequested_ only between the end of the constructor and destroy();
// messages sent during CreateWindowExA or DestroyWindow find null there. Returning 0 without
// DefWindowProcA keeps the window alive until its owner destroys it.
LRESULT CALLBACK parentWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // The editor is closed first; the window goes with the EditorWindow.
        auto* closeRequested = reinterpret_cast<bool*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (closeRequested != nullptr)
            *closeRequested = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool registerClassOnce() {
    // A function-local static initialises once, even across threads. A failed registration is kept
    // too, so available() and every later constructor keep failing.
    static const bool registered = [] {
        // A DAW's user-interface thread has OLE running (it accepts dropped
        // files); a module's own initialisation then only counts up.
        OleInitialize(nullptr);
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = parentWindowProcedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = kClassName;
        return RegisterClassA(&windowClass) != 0;
    }();
    return registered;
}

// No thick frame or maximise box, so the user cannot resize the window; its size changes only
// through resize().
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The outer size whose client area is width x height.
SIZE outerSize(int width, int height) {
    RECT rect{0, 0, width, height};
    // Adds the border and caption to the client rectangle, so the outer size is larger than width
    // x height by the frame.
    AdjustWindowRect(&rect, kStyle, FALSE);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

bool EditorWindow::available() {
    return registerClassOnce();
}

EditorWindow::EditorWindow(int width, int height, bool visible, const char* title)
    : width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)) {
    if (!registerClassOnce())
        return;
    const SIZE outer = outerSize(width_, height_);
    HWND window = CreateWindowExA(0, kClassName, title, kStyle, 0, 0, outer.cx, outer.cy, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr)
        return;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&closeRequested_));
    handle_ = window;
    if (visible) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
}

EditorWindow::~EditorWindow() {
    destroy();
}

void EditorWindow::destroy() {
    if (handle_ == nullptr)
        return;
    // Cleared first so that messages sent while the window is destroyed cannot write to the flag.
    SetWindowLongPtrA(static_cast<HWND>(handle_), GWLP_USERDATA, 0);
    DestroyWindow(static_cast<HWND>(handle_));
    handle_ = nullptr;
}

void EditorWindow::pumpMessages() {
    MSG message;
    // With no window given, PeekMessageA takes messages for every window of this thread, including
    // the editor's own child windows.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void EditorWindow::resize(int width, int height) {
    if (handle_ == nullptr)
        return;
    width_ = std::clamp(width, 1, 8192);
    height_ = std::clamp(height, 1, 8192);
    const SIZE outer = outerSize(width_, height_);
    SetWindowPos(static_cast<HWND>(handle_), nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool EditorWindow::capture(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    if (handle_ == nullptr)
        return false;
    HWND window = static_cast<HWND>(handle_);
    HDC screen = GetDC(window);
    if (screen == nullptr)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    bool copied = false;
    if (bitmap != nullptr && memory != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        copied = BitBlt(memory, 0, 0, width_, height_, screen, 0, 0, SRCCOPY) != 0;
        // Makes sure the copy is finished before the DIB's memory is read.
        GdiFlush();
        if (copied) {
            width = width_;
            height = height_;
            const auto* source = static_cast<const std::uint32_t*>(bits);
            pixels.assign(source, source + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            for (std::uint32_t& pixel : pixels)
                pixel |= 0xFF000000u;
        }
        // The old bitmap is selected back before the DIB section is deleted.
        SelectObject(memory, old);
    }
    if (memory != nullptr)
        DeleteDC(memory);
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    ReleaseDC(window, screen);
    return copied;
}

bool EditorWindow::screenOrigin(int& x, int& y) const {
    POINT corner{0, 0};
    if (handle_ == nullptr || ClientToScreen(static_cast<HWND>(handle_), &corner) == 0)
        return false;
    x = corner.x;
    y = corner.y;
    return true;
}
