/*
 * Sets a flag from a SIGINT or SIGTERM handler, and interruptRequested polls that flag.
 */
#include "tools/host/InterruptSignal.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t requested = 0;

void onInterrupt(int) {
    requested = 1;
}

}  // namespace

void installInterruptHandler() {
    // Zero-initialised, so sa_flags carries no flags.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool interruptRequested() {
    return requested != 0;
}
