// Preloaded into a process to pin the calendar clock, so that plug-ins which
// seed the process-wide generator from it draw the same springs' spread in
// every process: QUORL_FIXED_TIME seconds (default 1000000000).
#include <cstdlib>
#include <ctime>

extern "C" __attribute__((visibility("default"))) std::time_t time(std::time_t* out) noexcept {
    const char* text = std::getenv("QUORL_FIXED_TIME");
    const std::time_t now = text != nullptr ? static_cast<std::time_t>(std::atoll(text)) : 1000000000;
    if (out != nullptr) {
        *out = now;
    }
    return now;
}
