#pragma once
// The module's picture resources (PNG files) by numeric id: compiled into the
// module's resources on Windows, embedded in the shared object elsewhere.
#include <cstddef>
#include <cstdint>

namespace platform {

struct ResourceBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The bytes of the PNG resource with this id; empty (data null) when the
// module has none. The bytes stay valid while the module is loaded.
ResourceBytes findPngResource(int32_t id);

}  // namespace platform
