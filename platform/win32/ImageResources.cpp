#include "platform/ImageResources.h"

#include <windows.h>

#include "platform/ModuleHandle.h"

namespace platform {

// In a program (tests) there is no module handle: the program's own
// resources are searched.
ResourceBytes findPngResource(int32_t id) {
    auto* module = static_cast<HMODULE>(quorlModuleHandle());
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), "PNG");
    if (resource == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(module, resource);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, resource);
    if (data == nullptr) {
        return {};
    }
    return {static_cast<const uint8_t*>(data), size};
}

}  // namespace platform
