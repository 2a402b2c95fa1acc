#pragma once
// Moves samples between the units' buffers and the sample rows of the tank's
// sample loop (TankLoop), one sample at a time: the portable kernel's.
#include <cstdint>

namespace {

class PortableTranspose {
public:
    // Samples 0..n-1 of columns[c] to rows[16 i + c + 1]: one member of banks
    // B, C and D, beside the member's bank A slot, which is cleared.
    static void toRows(const float* const (&columns)[3], float* rows, std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) {
            rows[16 * i] = 0.0f;
            for (int c = 0; c < 3; ++c)
                rows[16 * i + c + 1] = columns[c][i];
        }
    }
    // The reverse.
    static void fromRows(const float* rows, float* const (&columns)[3], std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                columns[c][i] = rows[16 * i + c + 1];
    }
};

}  // namespace
