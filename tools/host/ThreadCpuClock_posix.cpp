/*
 * Reads the calling thread's CPU clock through clock_gettime and converts it to seconds.
 */
#include "tools/host/ThreadCpuClock.h"

#include <ctime>

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
