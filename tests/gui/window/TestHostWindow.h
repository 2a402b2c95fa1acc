#pragma once
// A plain top-level window standing for a host's editor window, for the
// tests that drive real windows: it sits at a fixed screen position (no
// window manager runs under Xvfb), and run() keeps the messages flowing and
// calls an idle function about 30 times a second, as a host would.
#include <functional>

class TestHostWindow {
public:
    TestHostWindow(int screenH, int screenV, int width, int height);
    ~TestHostWindow();
    TestHostWindow(const TestHostWindow&) = delete;
    TestHostWindow& operator=(const TestHostWindow&) = delete;

    // The native window (HWND, or the X11 Window id); null without a display.
    void* handle() const { return window; }
    // Until done answers true (then true) or timeoutMs have passed (false).
    bool run(const std::function<void()>& idle, const std::function<bool()>& done, int timeoutMs);

private:
    void* window = nullptr;
    void* connection = nullptr;
};

// Process CPU time (user + system) in seconds.
double processCpuSeconds();
