#pragma once
// Moves samples between the units' buffers and the sample rows of the tank's
// sample loop (TankLoop), four samples at a time with SSE transposes: the
// x86 kernels'. Same interface as PortableTranspose.
#include "engine/PortableTranspose.h"

#include <cstdint>
#include <xmmintrin.h>

namespace {

class SseTranspose {
public:
    // rows is 16-byte aligned, and so is every row (16 floats apart).
    static void toRows(const float* const (&columns)[3], float* rows, std::int32_t n) {
        std::int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
            __m128 a = _mm_setzero_ps();
            __m128 b = _mm_loadu_ps(columns[0] + i);
            __m128 c = _mm_loadu_ps(columns[1] + i);
            __m128 d = _mm_loadu_ps(columns[2] + i);
            _MM_TRANSPOSE4_PS(a, b, c, d);
            _mm_store_ps(rows + 16 * i, a);
            _mm_store_ps(rows + 16 * (i + 1), b);
            _mm_store_ps(rows + 16 * (i + 2), c);
            _mm_store_ps(rows + 16 * (i + 3), d);
        }
        const float* const rest[3] = {columns[0] + i, columns[1] + i, columns[2] + i};
        PortableTranspose::toRows(rest, rows + 16 * i, n - i);
    }
    static void fromRows(const float* rows, float* const (&columns)[3], std::int32_t n) {
        std::int32_t i = 0;
        for (; i + 4 <= n; i += 4) {
            __m128 a = _mm_load_ps(rows + 16 * i);
            __m128 b = _mm_load_ps(rows + 16 * (i + 1));
            __m128 c = _mm_load_ps(rows + 16 * (i + 2));
            __m128 d = _mm_load_ps(rows + 16 * (i + 3));
            _MM_TRANSPOSE4_PS(a, b, c, d);
            _mm_storeu_ps(columns[0] + i, b);
            _mm_storeu_ps(columns[1] + i, c);
            _mm_storeu_ps(columns[2] + i, d);
        }
        float* const rest[3] = {columns[0] + i, columns[1] + i, columns[2] + i};
        PortableTranspose::fromRows(rows + 16 * i, rest, n - i);
    }
};

}  // namespace
