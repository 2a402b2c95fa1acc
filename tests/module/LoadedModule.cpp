/*
 * Loads a shared library when constructed, looks up exported entry points by name and unloads the
 * library when destroyed, with one version for Windows and one for POSIX loaders. A load that
 * fails leaves the handle null, and entry then returns null for every name without calling the
 * loader.
 */
#include "tests/module/LoadedModule.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#if defined(_WIN32)

LoadedModule::LoadedModule(const std::string& path) : handle(LoadLibraryA(path.c_str())) {}

LoadedModule::~LoadedModule() {
    if (handle != nullptr) {
        FreeLibrary(static_cast<HMODULE>(handle));
    }
}

VstEntry LoadedModule::entry(const char* name) const {
    if (handle == nullptr) {
        return nullptr;
    }
    // The cast goes through void* because GetProcAddress returns a generic function pointer, not a
    // VstEntry.
    return reinterpret_cast<VstEntry>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)));
}

#else

// Modules stay mapped under a leak checker, as in quorl-host's loader.
#if defined(QUORL_TEST_SANITIZED)
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
// RTLD_NOW resolves every symbol during loading, so a missing symbol makes dlopen fail at once.
// RTLD_LOCAL keeps the module's symbols out of later lookups.
constexpr int kLoadFlags = RTLD_NOW | RTLD_LOCAL;
#endif

LoadedModule::LoadedModule(const std::string& path) : handle(dlopen(path.c_str(), kLoadFlags)) {}

LoadedModule::~LoadedModule() {
    if (handle != nullptr) {
        dlclose(handle);
    }
}

VstEntry LoadedModule::entry(const char* name) const {
    if (handle == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<VstEntry>(dlsym(handle, name));
}

#endif
