/*
 * Checks the platform layer: that a module loaded at run time finds its own file path, that
 * userConfigDir follows APPDATA on Windows and the XDG rules elsewhere, and that MidiMapFile's
 * per-user file lands inside that folder. The tests change environment variables of the whole
 * process and do not restore them, so a later test sees the last values set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "params/MidiCcMap.h"
#include "params/MidiMapFile.h"
#include "platform/UserConfigDir.h"
#include "tests/params/TempFolder.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <stdlib.h>
#endif

namespace fs = std::filesystem;

namespace {

using ProbeFunction = const char* (*)();

// The path found from inside a loaded module names that module, not the test program.
TEST(PlatformPath, ModulePathNamesTheLoadedModule) {
#if defined(_WIN32)
    HMODULE module = LoadLibraryA(QUORL_PROBE_NAME);
    ASSERT_NE(module, nullptr);
    auto probe = reinterpret_cast<ProbeFunction>(reinterpret_cast<void*>(GetProcAddress(module, "probeModulePath")));
#else
    // RTLD_NOW resolves all symbols at load so a broken probe fails here; RTLD_LOCAL keeps its
    // symbols out of the global lookup.
    void* module = dlopen(QUORL_PROBE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto probe = reinterpret_cast<ProbeFunction>(dlsym(module, "probeModulePath"));
#endif
    ASSERT_NE(probe, nullptr);
    // The probe runs inside the loaded module, so the path it reports is expected to be that
    // module's file.
    const fs::path found = probe();
    EXPECT_TRUE(found.is_absolute()) << found;
    EXPECT_EQ(found.filename().string(), QUORL_PROBE_NAME);
    EXPECT_TRUE(fs::is_regular_file(found)) << found;
}

#if defined(_WIN32)
TEST(PlatformPath, UserConfigDirIsAppData) {
    ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", "C:\\Users\\tester\\AppData\\Roaming"));
    EXPECT_EQ(userConfigDir(), "C:\\Users\\tester\\AppData\\Roaming");
}
#else
TEST(PlatformPath, UserConfigDirFollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // Only an absolute XDG_CONFIG_HOME is used as given; relative, empty or unset values fall back
    // to HOME/.config.
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg"},
        {"relative", "/home/u", "/home/u/.config"},
        {"", "/home/u", "/home/u/.config"},
        {nullptr, "/home/u", "/home/u/.config"},
    };
    for (const Case& c : cases) {
        if (c.xdg) {
            // The third argument 1 overwrites any value left by an earlier case.
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        setenv("HOME", c.home, 1);
        EXPECT_EQ(userConfigDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    // Without HOME the account's home folder from the user database is used.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    const std::string fromDatabase = userConfigDir();
    // The result depends on the account, so only its form is checked: empty or ending in /.config.
    EXPECT_TRUE(fromDatabase.empty() || fromDatabase.ends_with("/.config")) << fromDatabase;
}
#endif

void setConfigHome(const std::string& folder) {
#if defined(_WIN32)
    SetEnvironmentVariableA("APPDATA", folder.c_str());
#else
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
#endif
}

// The module's folder cannot be written: the bindings land in the user's
// configuration folder, in Quorl's own folder there.
TEST(PlatformPath, MapFileFallsBackIntoTheUserConfigFolder) {
    TempFolder folder;
    setConfigHome(folder.path("home-config"));
    // userConfigDir is called after setConfigHome, so it returns the temporary folder; the
    // module's folder does not exist, so the write must fall back.
    MidiMapFile file(folder.path("no-such-folder/Quorl.so"), userConfigDir());
    MidiCcMap map;
    map.setBinding(kKick, 65);
    ASSERT_TRUE(file.write(map));
    // home-config did not exist before, so the write creates the per-user folder.
    EXPECT_EQ(fs::path(file.userPath()).parent_path(), fs::path(folder.path("home-config")) / "Quorl");
    const std::string written = TempFolder::readBytes(file.userPath());
    EXPECT_NE(written.find("Kick=65"), std::string::npos) << written;
}

}  // namespace
