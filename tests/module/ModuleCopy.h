#pragma once
// The built module as a test loads it: a copy in a folder of the test's own,
// so that its map file (and any per-user file) belongs to that test alone and
// nothing an earlier run left behind is read.
#include <memory>
#include <string>

#include "tests/module/LoadedModule.h"
#include "tests/params/TempFolder.h"

class ModuleCopy {
public:
    // A copy in a fresh temporary folder, whose "config" folder is also made
    // the user's configuration folder for the process.
    ModuleCopy();
    // A copy in `folder` (created when missing); the configuration folder is left as it is.
    explicit ModuleCopy(const std::string& folder);
    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;

    bool loaded() const { return module->loaded(); }
    VstEntry entry(const char* name) const { return module->entry(name); }
    const std::string& path() const { return modulePath; }
    // The map file beside the copy.
    std::string mapPath() const;

    // The module the build made; QUORL_TEST_MODULE names another copy of it
    // when the build folder is out of reach (tests run under another user).
    static std::string builtPath();
    // Sets what the module takes as the user's configuration folder.
    static void setUserConfigDir(const std::string& folder);

private:
    void copyInto(const std::string& folder);

    std::unique_ptr<TempFolder> ownFolder;  // declared first: removed after the module is unloaded
    std::string modulePath;
    std::unique_ptr<LoadedModule> module;
};
