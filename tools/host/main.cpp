// quorl-host: loads any VST 2 module the way a host does and shows, renders,
// validates or benchmarks it without audio hardware, or shows its editor.
#include "tools/host/Commands.h"
#include "tools/host/CrashGuard.h"
#include "tools/host/Usage.h"

#include "platform/ProductVersion.h"

#include <cstdio>
#include <cstring>

namespace {

// Matching is exact and case-sensitive, so only these two spellings count as a help request.
bool isHelp(const char* arg) {
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // With no command, usage goes to stderr with exit code 2; an explicit help request prints the
    // same text to stdout and exits 0.
    if (argc < 2 || isHelp(argv[1])) {
        std::fputs(overallUsage().c_str(), argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const char* command = argv[1];
    if (std::strcmp(command, "--version") == 0) {
        std::printf("quorl-host %s (%s), Ferrowind Audio\n", product::kVersion, product::kReleaseDate);
        return 0;
    }
    // A null usage text is how an unknown command is detected.
    const char* usage = commandUsage(command);
    if (usage == nullptr) {
        std::fprintf(stderr, "quorl-host: unknown command '%s'\n%s", command, overallUsage().c_str());
        return 2;
    }
    // A help flag anywhere after the command takes precedence over all other arguments and prints
    // only that command's usage.
    for (int i = 2; i < argc; ++i) {
        if (isHelp(argv[i])) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    // The crash guard is installed only once a command will actually run.
    installCrashGuard();
    const Arguments args(argv + 2, argv + argc);
    if (std::strcmp(command, "info") == 0)
        return runInfo(args);
    if (std::strcmp(command, "render") == 0)
        return runRender(args);
    if (std::strcmp(command, "validate") == 0)
        return runValidate(args);
    if (std::strcmp(command, "edit") == 0)
        return runEdit(args);
    // Any other command accepted by commandUsage falls through to runBench.
    return runBench(args);
}
