/*
 * Adds the calling thread's kernel and user times from GetThreadTimes and converts the sum to
 * seconds, returning 0 if the call fails.
 */
#include "tools/host/ThreadCpuClock.h"

#include <windows.h>

double threadCpuSeconds() {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user) == 0)
        return 0.0;
    const auto ticks = [](const FILETIME& time) {
        // Joins the two 32-bit halves into one 64-bit count.
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    // FILETIME counts 100-nanosecond steps.
    return static_cast<double>(ticks(kernel) + ticks(user)) * 1e-7;
}
