/*
 * Copies the built module into a folder and loads it from there, so each copy has its own map
 * file. The default constructor makes a temporary folder, points the user configuration folder at
 * its config subfolder, and then copies into its module subfolder. The folder constructor only
 * copies.
 */
#include "tests/module/ModuleCopy.h"

#include <cstdlib>
#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

ModuleCopy::ModuleCopy() : ownFolder(std::make_unique<TempFolder>()) {
    setUserConfigDir(ownFolder->path("config"));
    copyInto(ownFolder->path("module"));
}

ModuleCopy::ModuleCopy(const std::string& folder) {
    copyInto(folder);
}

void ModuleCopy::copyInto(const std::string& folder) {
    const fs::path built = builtPath();
    fs::create_directories(folder);
    modulePath = (fs::path(folder) / built.filename()).string();
    fs::copy_file(built, modulePath, fs::copy_options::overwrite_existing);
    module = std::make_unique<LoadedModule>(modulePath);
}

std::string ModuleCopy::mapPath() const {
    return (fs::path(modulePath).parent_path() / "Quorl.dat").string();
}

// A nonempty QUORL_TEST_MODULE wins. If it is unset or empty, the path the build defines is used.
std::string ModuleCopy::builtPath() {
    const char* other = std::getenv("QUORL_TEST_MODULE");
    return other != nullptr && other[0] != '\0' ? std::string(other) : std::string(QUORL_MODULE_PATH);
}

void ModuleCopy::setUserConfigDir(const std::string& folder) {
#if defined(_WIN32)
    SetEnvironmentVariableA("APPDATA", folder.c_str());
#else
    // Overwrite flag 1 replaces any value already set.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
#endif
}
