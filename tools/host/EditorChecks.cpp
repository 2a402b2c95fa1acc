// The editor checks of `quorl-host validate`: the size answer, repeated
// opening and closing, an open editor beside the audio thread, and the cost
// of idling an editor that has nothing to repaint.
#include "tools/host/AllocationCounter.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/SilenceThread.h"
#include "tools/host/ThreadCpuClock.h"
#include "tools/host/ValidationChecks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Each check builds a resumed instance through editorInstance, which turns a missing editor or
// display into a skip and a failed instance into a failure. It then drives effEditOpen,
// effEditIdle and effEditClose against an EditorWindow the way a host's user-interface loop would.
// The cold check reloads the module for every cycle, and the warm check reuses one instance and
// changes parameters between openings. The processing check idles beside a SilenceThread, and the
// idle check times a fixed run of idles once the editor has settled. Every opening that succeeds
// is followed by effEditClose and a final message pump.
constexpr int kMaxOpenings = 50;
// Idle calls in the timed loop of checkEditorIdle; the per-call figure divides the CPU time by
// this count.
constexpr int kIdleCalls = 1000;
// Pump-and-idle passes, 5 ms apart, that let the editor finish its first paint before anything is
// measured.
constexpr int kSettleIdles = 10;
// Sleep between idle passes while the audio thread runs, which gives roughly 30 passes a second.
constexpr auto kIdlePeriod = std::chrono::milliseconds(33);

// Formats at most two numbers into a 160-byte buffer, and snprintf cuts off anything longer. Both
// parameters are double, so an integer argument such as kIdleCalls is converted at the call and
// needs a %f-style conversion in the pattern.
std::string printed(const char* pattern, double a, double b = 0.0) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Fractional milliseconds, so sub-millisecond openings still show in the averages.
double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A resumed instance whose editor can be opened here; null with the check's
// result otherwise (skipped without an editor or a display, failed when no
// instance can be made).
std::unique_ptr<PluginInstance> editorInstance(const ModuleLoader& module, CheckResult& result) {
    std::string error;
    auto plugin = PluginInstance::create(module, error);
    if (plugin == nullptr) {
        result = failed(error);
        return nullptr;
    }
    // The editor flag is tested before the display, so a module without an editor is skipped even
    // on a machine with no display.
    if ((plugin->effect()->flags & effFlagsHasEditor) == 0) {
        result = skipped("the module has no editor");
        return nullptr;
    }
    if (!EditorWindow::available()) {
        result = skipped("no display to make a parent window on");
        return nullptr;
    }
    // Configured and resumed before it is returned, so every check sees the same running state
    // that a host gives an editor: 44100 Hz and 512-sample blocks.
    plugin->configure(44100.0, 512);
    plugin->resume();
    return plugin;
}

// Leaves width and height as the caller set them when there is no rectangle or it is empty. For
// example, a rectangle of 0,0 to 0,0 keeps the callers' 400 x 300.
void editorSize(const PluginInstance& plugin, int& width, int& height) {
    ERect* rect = nullptr;
    plugin.dispatch(effEditGetRect, 0, 0, &rect);
    if (rect != nullptr && rect->right > rect->left && rect->bottom > rect->top) {
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }
}

// Open times in milliseconds over a series of openings.
struct OpenTimes {
    double total = 0.0;
    double slowest = 0.0;
    int count = 0;

    void add(double milliseconds) {
        total += milliseconds;
        slowest = std::max(slowest, milliseconds);
        ++count;
    }
    std::string describe() const {
        // An empty series reports 0 on average instead of dividing by zero.
        return printed("opening took %.2f ms on average, %.2f ms at most", count > 0 ? total / count : 0.0, slowest);
    }
};

// Opens the editor, lets it paint and idle a few times, closes it. False with
// the reason when the editor refuses.
bool openIdleClose(const PluginInstance& plugin, EditorWindow& window, OpenTimes& times, std::string& error) {
    // Only the effEditOpen call itself is timed; the idle rounds below are not.
    const auto start = Clock::now();
    if (plugin.dispatch(effEditOpen, 0, 0, window.handle()) == 0) {
        error = "the editor refused to open";
        return false;
    }
    times.add(millisecondsSince(start));
    // Three pump-then-idle rounds give the editor a chance to paint and handle its first messages
    // before it is closed.
    for (int i = 0; i < 3; ++i) {
        window.pumpMessages();
        plugin.dispatch(effEditIdle);
    }
    plugin.dispatch(effEditClose);
    // Pumped after the close so that the messages from tearing down the editor's child window are
    // handled before the next opening.
    window.pumpMessages();
    return true;
}

int openings(const ValidationTarget& target) {
    // Capped so that a long cycle count stays quick. For example, 200 cycles give 50 openings, and
    // 20 give 20.
    return std::min(target.cycles, kMaxOpenings);
}

}  // namespace

CheckResult checkEditorSizeBeforeOpen(const ValidationTarget& target) {
    CheckResult result;
    auto plugin = editorInstance(target.module, result);
    if (plugin == nullptr)
        return result;
    ERect* rect = nullptr;
    // A zero answer and a null rectangle both fail; the rectangle must be there before any
    // effEditOpen.
    if (plugin->dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr)
        return failed("effEditGetRect gives no rectangle before effEditOpen");
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return failed("effEditGetRect gives an empty rectangle before effEditOpen");
    // For example, left 0, right 640, top 0 and bottom 480 report "640 x 480".
    return passed(std::to_string(rect->right - rect->left) + " x " + std::to_string(rect->bottom - rect->top) +
                  " before the first open");
}

CheckResult checkEditorOpenCloseCold(const ValidationTarget& target) {
    CheckResult result;
    // The instance serves only to turn a missing editor or display into the check's result before
    // the window is made; the temporary is destroyed at the end of this statement.
    if (editorInstance(target.module, result) == nullptr)
        return result;
    EditorWindow window(640, 480, false, "quorl-host validate");
    if (window.handle() == nullptr)
        return skipped("no native parent window can be made here");
    OpenTimes times;
    const int count = openings(target);
    for (int i = 0; i < count; ++i) {
        // A freshly loaded module each time: nothing left from the last opening.
        ModuleLoader loader;
        std::string error;
        if (!loader.load(target.module.path(), error))
            return failed("cycle " + std::to_string(i + 1) + ": " + error);
        auto plugin = editorInstance(loader, result);
        // result.detail carries editorInstance's reason, and even a skip becomes a failure here,
        // because the first instance already proved an editor and a display.
        if (plugin == nullptr)
            return failed("cycle " + std::to_string(i + 1) + ": " + result.detail);
        if (!openIdleClose(*plugin, window, times, error))
            return failed("cycle " + std::to_string(i + 1) + ": " + error);
    }
    return passed(std::to_string(count) + " load, open, idle, close, unload cycles; " + times.describe());
}

CheckResult checkEditorOpenCloseWarm(const ValidationTarget& target) {
    CheckResult result;
    auto plugin = editorInstance(target.module, result);
    if (plugin == nullptr)
        return result;
    EditorWindow window(640, 480, false, "quorl-host validate");
    if (window.handle() == nullptr)
        return skipped("no native parent window can be made here");
    OpenTimes times;
    const int count = openings(target);
    for (int i = 0; i < count; ++i) {
        if (plugin->numParams() > 0)
            plugin->setParameter(i % plugin->numParams(), static_cast<float>(i % 11) / 10.0f);
        std::string error;
        if (!openIdleClose(*plugin, window, times, error))
            return failed("opening " + std::to_string(i + 1) + ": " + error);
    }
    return passed(std::to_string(count) + " open, idle, close cycles of one instance; " + times.describe());
}

CheckResult checkEditorWhileProcessing(const ValidationTarget& target) {
    CheckResult result;
    auto plugin = editorInstance(target.module, result);
    if (plugin == nullptr)
        return result;
    int width = 400;
    int height = 300;
    // Sized to the editor's own rectangle when it gives one, so the whole panel fits in the
    // window.
    editorSize(*plugin, width, height);
    EditorWindow window(width, height, false, "quorl-host validate");
    if (window.handle() == nullptr)
        return skipped("no native parent window can be made here");
    // Stopped only after effEditClose, so processing runs beside every idle call.
    SilenceThread audio(*plugin, 512);
    if (plugin->dispatch(effEditOpen, 0, 0, window.handle()) == 0)
        return failed("the editor refused to open");
    // At least 0.1 s: a requested 0 seconds still gives about three idle passes at 33 ms each.
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::max(target.seconds, 0.1)));
    int idles = 0;
    while (Clock::now() < end) {
        // Values arrive from the host while the editor shows them.
        if (plugin->numParams() > 0)
            plugin->setParameter(idles % plugin->numParams(), static_cast<float>(idles % 7) / 6.0f);
        window.pumpMessages();
        plugin->dispatch(effEditIdle);
        ++idles;
        std::this_thread::sleep_for(kIdlePeriod);
    }
    plugin->dispatch(effEditClose);
    window.pumpMessages();
    // Stopped before blocksProcessed is read, so the count is final.
    audio.stop();
    return passed(std::to_string(idles) + " idle calls with parameter changes while " +
                  std::to_string(audio.blocksProcessed()) + " blocks were processed on the audio thread");
}

CheckResult checkEditorIdle(const ValidationTarget& target) {
    CheckResult result;
    auto plugin = editorInstance(target.module, result);
    if (plugin == nullptr)
        return result;
    int width = 400;
    int height = 300;
    editorSize(*plugin, width, height);
    // Shown, so that the editor paints once and then has nothing to repaint.
    EditorWindow window(width, height, true, "quorl-host validate");
    if (window.handle() == nullptr)
        return skipped("no native parent window can be made here");
    if (plugin->dispatch(effEditOpen, 0, 0, window.handle()) == 0)
        return failed("the editor refused to open");
    for (int i = 0; i < kSettleIdles; ++i) {
        window.pumpMessages();
        plugin->dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last pump outside the timed loop, so the measured run contains only effEditIdle calls.
    window.pumpMessages();
    // Allocation counting is optional; without it the detail simply omits the allocation count.
    const bool counting = allocationCountingAvailable();
    if (counting)
        beginAllocationCounting();
    const double cpuStart = threadCpuSeconds();
    const auto wallStart = Clock::now();
    for (int i = 0; i < kIdleCalls; ++i)
        plugin->dispatch(effEditIdle);
    // Thread CPU time in seconds, converted to milliseconds. Time this thread spends sleeping or
    // waiting is therefore left out; it shows only in the wall figure.
    const double cpuMilliseconds = (threadCpuSeconds() - cpuStart) * 1e3;
    const double wallMilliseconds = millisecondsSince(wallStart);
    // Counting ends before effEditClose, so the close's own allocations are not counted.
    const AllocationCount allocations = counting ? endAllocationCounting() : AllocationCount{};
    plugin->dispatch(effEditClose);
    window.pumpMessages();
    // For example, 12 ms of CPU time over 1000 calls gives 12 us each.
    const double microsecondsEach = cpuMilliseconds * 1e3 / kIdleCalls;
    std::string detail =
        printed("%.0f idle calls with nothing to repaint: %.3f ms of CPU time", kIdleCalls, cpuMilliseconds) +
        printed(" (%.2f us each), %.3f ms wall", microsecondsEach, wallMilliseconds);
    if (counting)
        detail += ", " + std::to_string(allocations.allocations) + " allocations";
    return passed(detail);
}
