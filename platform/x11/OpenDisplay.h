#pragma once
// XOpenDisplay fails at once with EAGAIN while the server's listen queue is
// full, and with ECONNRESET while the server resets (after its last client
// left): both happen on busy or short-lived servers, as under a test runner.
// A short wait and another try is what a user would do; a missing or refused
// display still fails at the first attempt.
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace platform {

inline Display* openDisplay() {
    constexpr int kAttempts = 50;
    for (int attempt = 1;; ++attempt) {
        errno = 0;
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        if ((errno != EAGAIN && errno != ECONNRESET) || attempt == kAttempts)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace platform
