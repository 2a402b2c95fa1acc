/*
 * Win32 side of the test host window. The constructor registers a window class whose procedure
 * only forwards to the default handler, then creates a visible borderless popup at the given
 * screen position. The destructor destroys that window and unregisters the class. run() loops
 * until done answers true: each turn it drains the thread's message queue, calls idle and sleeps
 * 30 ms. processCpuSeconds adds the process's kernel time to its user time.
 */
#include <windows.h>

#include "TestHostWindow.h"

namespace {
const char kClassName[] = "QuorlControlsTestHost";

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}
}  // namespace

TestHostWindow::TestHostWindow(int screenH, int screenV, int width, int height) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = hostProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    // A borderless window: its client area starts at its screen position.
    HWND made = CreateWindowExA(0, kClassName, "Quorl controls test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, screenH,
                                screenV, width, height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    window = made;
}

TestHostWindow::~TestHostWindow() {
    if (window != nullptr) {
        DestroyWindow(static_cast<HWND>(window));
    }
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
}

bool TestHostWindow::run(const std::function<void()>& idle, const std::function<bool()>& done, int timeoutMs) {
    // The deadline is fixed once, and done is checked before the timeout, so a done that is
    // already true returns true even when timeoutMs is zero.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (!done()) {
        if (GetTickCount64() > end) {
            return false;
        }
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        idle();
        Sleep(30);
    }
    return true;
}

double processCpuSeconds() {
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) {
        return 0.0;
    }
    auto seconds = [](const FILETIME& time) {
        // FILETIME counts 100-nanosecond ticks, split into two 32-bit halves; for example
        // 25,000,000 ticks give 2.5 seconds.
        const ULONGLONG ticks = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        return static_cast<double>(ticks) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}
