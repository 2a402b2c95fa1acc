#include "tools/host/InterruptSignal.h"

#include <windows.h>

#include <atomic>

namespace {

std::atomic<bool> requested{false};

// Runs on a thread of its own that the system starts.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        requested.store(true, std::memory_order_relaxed);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void installInterruptHandler() {
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool interruptRequested() {
    return requested.load(std::memory_order_relaxed);
}
