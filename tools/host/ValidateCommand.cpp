/*
 * Implements the validate command. It parses the options, loads the module once and makes sure one
 * instance can be created. Then it runs a fixed list of named checks in order, printing a PASS,
 * FAIL or SKIP line for each, followed by the totals. Every check receives the same
 * ValidationTarget, carrying the loaded module, the cycle count, the stress seconds and the seed.
 * The exit status is 0 when no check failed and 1 otherwise; command-line and load errors return
 * what the report helpers give.
 */
#include "tools/host/CommandSupport.h"
#include "tools/host/Commands.h"
#include "tools/host/CrashGuard.h"
#include "tools/host/TextParse.h"
#include "tools/host/ValidationChecks.h"

#include <cstdio>
#include <functional>

namespace {

// Pairs a printed name with a callable, so a check that takes an extra argument, such as a sample
// rate, can be wrapped in a lambda.
struct NamedCheck {
    const char* name;
    std::function<CheckResult(const ValidationTarget&)> run;
};

}  // namespace

int runValidate(const Arguments& args) {
    std::string path;
    int cycles = 100;
    double seconds = 1.0;
    int seed = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option given as the last argument has no value, so it skips its own branch and
        // reaches the "--" branch and reportOptionError.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--cycles" && hasValue) {
            if (!parseInt(args[++i], cycles) || cycles < 1)
                return reportUsageError("--cycles needs a positive whole number");
        } else if (arg == "--seconds" && hasValue) {
            // Seconds must be above 0 and at most 3600: 0.5 is accepted, while 0 and 4000 are not.
            if (!parseDouble(args[++i], seconds) || seconds <= 0.0 || seconds > 3600.0)
                return reportUsageError("--seconds needs a number of seconds above 0");
        } else if (arg == "--seed" && hasValue) {
            // Any whole number parses, negatives included. It is later cast to uint32_t, so -1
            // becomes 4294967295.
            if (!parseInt(args[++i], seed))
                return reportUsageError("--seed needs a whole number");
        } else if (arg.rfind("--", 0) == 0) {
            return reportOptionError("validate", arg, {"--cycles", "--seconds", "--seed"});
        } else if (path.empty()) {
            path = arg;
        } else {
            return reportUsage("validate");
        }
    }
    if (path.empty())
        return reportUsage("validate");

    ModuleLoader loader;
    std::string error;
    if (!loader.load(path, error))
        return reportError(error);
    {
        // A module that refuses to make an instance at all is bad input, not a failed check.
        auto probe = PluginInstance::create(loader, error);
        if (probe == nullptr)
            return reportError(error);
    }
    // Built once; every check gets it by const reference.
    const ValidationTarget target{loader, cycles, seconds, static_cast<std::uint32_t>(seed)};
    const NamedCheck checks[] = {
        {"open and close, cold", checkOpenCloseCold},
        {"open and close, warm", checkOpenCloseWarm},
        {"info", checkInfo},
        {"programs", checkPrograms},
        {"processing at 44100 Hz", [](const ValidationTarget& t) { return checkProcessingAt(t, 44100.0); }},
        {"processing at 48000 Hz", [](const ValidationTarget& t) { return checkProcessingAt(t, 48000.0); }},
        {"processing at 96000 Hz", [](const ValidationTarget& t) { return checkProcessingAt(t, 96000.0); }},
        {"automation in sub-blocks", checkAutomation},
        {"parameter fuzz", checkParameterFuzz},
        {"state restoration", checkStateRestoration},
        {"MIDI event fuzz", checkMidiFuzz},
        {"threads", checkThreads},
        {"no allocation in processReplacing", checkNoAllocation},
        {"timing", checkTiming},
        {"editor size before open", checkEditorSizeBeforeOpen},
        {"editor open and close, cold", checkEditorOpenCloseCold},
        {"editor open and close, warm", checkEditorOpenCloseWarm},
        {"editor open while processing", checkEditorWhileProcessing},
        {"editor idle with nothing to repaint", checkEditorIdle},
    };
    std::printf("validating %s\n", path.c_str());
    std::fflush(stdout);
    int passedCount = 0;
    int failedCount = 0;
    int skippedCount = 0;
    for (const NamedCheck& check : checks) {
        setCrashStep(check.name);
        const CheckResult result = check.run(target);
        // Any outcome other than passed or failed prints SKIP and is counted as skipped.
        const char* mark = result.outcome == CheckOutcome::kPassed   ? "PASS"
                           : result.outcome == CheckOutcome::kFailed ? "FAIL"
                                                                     : "SKIP";
        (result.outcome == CheckOutcome::kPassed   ? passedCount
         : result.outcome == CheckOutcome::kFailed ? failedCount
                                                   : skippedCount)++;
        std::printf("%s  %s%s%s\n", mark, check.name, result.detail.empty() ? "" : ": ", result.detail.c_str());
        // Flushing after each line makes every result visible before the next check starts.
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed, %d skipped\n", passedCount, failedCount, skippedCount);
    // Skipped checks do not affect the exit status.
    return failedCount == 0 ? 0 : 1;
}
