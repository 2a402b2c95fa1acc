#pragma once
// XOpenDisplay fails at once with EAGAIN when the server's listen queue is
// full, which happens on a busy server (many clients connecting at the same
// moment, as under a test runner or a host scanning plug-ins). A short wait
// and another try is what a user would do; a missing or refused display still
// fails at the first attempt.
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
        if (errno != EAGAIN || attempt == kAttempts)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
}

}  // namespace platform
