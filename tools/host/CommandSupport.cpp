/*
 * Shared helpers for the subcommands. Errors go to stderr with a "quorl-host:" prefix. The
 * returned status tells a failure (1) apart from a command-line mistake (2), so a subcommand can
 * return it directly as its exit status.
 */
#include "tools/host/CommandSupport.h"

#include "tools/host/Usage.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kFailureStatus = 1;
constexpr int kUsageStatus = 2;

}  // namespace

int reportError(const std::string& message) {
    std::fprintf(stderr, "quorl-host: %s\n", message.c_str());
    return kFailureStatus;
}

int reportUsageError(const std::string& message) {
    reportError(message);
    return kUsageStatus;
}

int reportUsage(const char* command) {
    const char* usage = commandUsage(command);
    // Only the text before the first newline is printed. When the usage is null or has no newline,
    // nothing is printed, but status 2 is still returned.
    const char* end = usage != nullptr ? std::strchr(usage, '\n') : nullptr;
    if (end != nullptr)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(end - usage), usage);
    return kUsageStatus;
}

int reportOptionError(const char* command, const std::string& option, std::initializer_list<const char*> valueOptions) {
    // A value option only gets here when the caller found no argument after it, so it is reported
    // as missing its value rather than as unknown.
    for (const char* known : valueOptions)
        if (option == known)
            return reportUsageError(std::string(command) + ": " + option + " needs a value");
    return reportUsageError(std::string(command) + ": unknown option '" + option + "'");
}

std::string counted(long long count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::unique_ptr<PluginInstance> loadAndCreate(ModuleLoader& loader, const std::string& path) {
    std::string error;
    if (!loader.load(path, error)) {
        reportError(error);
        return nullptr;
    }
    auto instance = PluginInstance::create(loader, error);
    if (instance == nullptr)
        reportError(error);
    return instance;
}

std::string fourCharText(int code) {
    std::string text = "'";
    // The high byte comes first, so 0x41424344 gives 'ABCD'. A byte outside printable ASCII shows
    // as '?'.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<unsigned>(code) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text + "'";
}
