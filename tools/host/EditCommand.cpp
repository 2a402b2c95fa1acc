// quorl-host edit: shows a module's editor in a window of its own, as a DAW
// would: idles it about 30 times a second while an audio thread processes
// silence, until the window is closed, Ctrl-C, or a screenshot is saved.
#include "tools/host/CommandSupport.h"
#include "tools/host/Commands.h"
#include "tools/host/CrashGuard.h"
#include "tools/host/EditControl.h"
#include "tools/host/EditorWindow.h"
#include "tools/host/InterruptSignal.h"
#include "tools/host/PngWriter.h"
#include "tools/host/SilenceThread.h"
#include "tools/host/TextParse.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Used both for configure and for the silence thread's blocks.
constexpr int kBlockSize = 512;
constexpr auto kIdlePeriod = std::chrono::milliseconds(33);
// The window size used when the editor reports no rectangle before it opens.
constexpr int kFallbackWidth = 400;
constexpr int kFallbackHeight = 300;

struct EditOptions {
    std::string path;
    std::string screenshot;
    int afterMilliseconds = 1000;
    bool control = false;
};

// 0 when the options are good, else the exit status after the message.
int parseOptions(const Arguments& args, EditOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that takes a value only matches when another argument follows it; otherwise it
        // falls through to reportOptionError, which reports the missing value.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--screenshot" && hasValue) {
            options.screenshot = args[++i];
        } else if (arg == "--after" && hasValue) {
            if (!parseInt(args[++i], options.afterMilliseconds) || options.afterMilliseconds < 0 ||
                options.afterMilliseconds > 3600000)
                return reportUsageError("--after needs a number of milliseconds from 0 to 3600000");
        } else if (arg == "--control") {
            options.control = true;
        } else if (arg.rfind("--", 0) == 0) {
            return reportOptionError("edit", arg, {"--screenshot", "--after", "--control"});
        } else if (options.path.empty()) {
            options.path = arg;
        } else {
            // A second positional argument is a usage error.
            return reportUsage("edit");
        }
    }
    // 0 means carry on; a missing module path gives the usage status.
    return options.path.empty() ? reportUsage("edit") : 0;
}

// The rectangle the editor reports, or false when it reports none.
bool editorSize(const PluginInstance& plugin, int& width, int& height) {
    ERect* rect = nullptr;
    // effEditGetRect stores a pointer to the editor's rectangle in rect. A null pointer, or one
    // with zero or negative width or height, counts as no size.
    plugin.dispatch(effEditGetRect, 0, 0, &rect);
    if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int runEdit(const Arguments& args) {
    EditOptions options;
    if (const int status = parseOptions(args, options); status != 0)
        return status;
    std::string error;
    ModuleLoader loader;
    auto plugin = loadAndCreate(loader, options.path);
    if (plugin == nullptr)
        return 1;
    if ((plugin->effect()->flags & effFlagsHasEditor) == 0)
        return reportError("'" + options.path + "' has no editor");
    if (!EditorWindow::available())
        return reportError("no display to show the editor on (is DISPLAY set?)");

    // The instance is configured and resumed before the editor opens, so the silence thread below
    // has a running instance to process.
    plugin->configure(44100.0, kBlockSize);
    plugin->resume();
    int width = kFallbackWidth;
    int height = kFallbackHeight;
    const bool sizeKnown = editorSize(*plugin, width, height);
    const std::string title = "quorl-host edit: " + plugin->effectName();
    EditorWindow window(width, height, true, title.c_str());
    if (window.handle() == nullptr)
        return reportError("cannot make a window for the editor");

    installInterruptHandler();
    // From here on, each exit calls audio.stop() before it returns.
    SilenceThread audio(*plugin, kBlockSize);
    setCrashStep("edit: opening the editor");
    const auto openStart = Clock::now();
    // Opening is timed on its own. A non-zero reply means the editor accepted the window.
    const bool opened = plugin->dispatch(effEditOpen, 0, 0, window.handle()) != 0;
    const double openMilliseconds = millisecondsSince(openStart);
    if (!opened) {
        audio.stop();
        return reportError("the editor refused to open");
    }
    int openWidth = width;
    int openHeight = height;
    // An editor may report its size only once it is open, or report a different one; either way
    // the window is resized to match.
    if (editorSize(*plugin, openWidth, openHeight) && (!sizeKnown || openWidth != width || openHeight != height)) {
        width = openWidth;
        height = openHeight;
        window.resize(width, height);
    }
    std::printf("editing %s: %d x %d, opened in %.2f ms; close the window or press Ctrl-C to quit\n",
                options.path.c_str(), width, height, openMilliseconds);
    std::fflush(stdout);

    setCrashStep("edit: idling the editor");
    EditControl control(*plugin, window);
    if (options.control)
        control.start();
    int status = 0;
    const auto start = Clock::now();
    auto nextIdle = start;
    // Ends on window close, Ctrl-C, the control input ending or saying quit, or once a screenshot
    // has been attempted.
    while (!window.closeRequested() && !interruptRequested()) {
        window.pumpMessages();
        plugin->dispatch(effEditIdle);
        if (options.control && !control.poll())
            break;
        // Messages are pumped once more right before capturing the window. A failed capture or
        // write sets a failure status, but the loop still ends.
        if (!options.screenshot.empty() && millisecondsSince(start) >= options.afterMilliseconds) {
            window.pumpMessages();
            std::vector<std::uint32_t> pixels;
            int shotWidth = 0;
            int shotHeight = 0;
            if (!window.capture(pixels, shotWidth, shotHeight)) {
                status = reportError("cannot read the window's pixels");
            } else if (!writePng(options.screenshot, pixels, shotWidth, shotHeight, error)) {
                status = reportError(error);
            } else {
                std::printf("saved %s (%d x %d)\n", options.screenshot.c_str(), shotWidth, shotHeight);
            }
            break;
        }
        // Sleeping until a running deadline keeps the average period at 33 ms whatever the idle
        // call costs. After an overrun, sleeps return at once until the schedule is caught up.
        nextIdle += kIdlePeriod;
        std::this_thread::sleep_until(nextIdle);
    }

    setCrashStep("edit: closing the editor");
    // The editor is closed while the audio thread still runs, and messages are pumped so the
    // window handles what closing leaves behind; only then is audio stopped.
    plugin->dispatch(effEditClose);
    window.pumpMessages();
    audio.stop();
    std::printf("closed after %.1f s, %llu audio blocks processed\n", millisecondsSince(start) / 1000.0,
                static_cast<unsigned long long>(audio.blocksProcessed()));
    return status;
}
