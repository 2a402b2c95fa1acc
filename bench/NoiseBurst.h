#pragma once
// The benchmarks' input: a decaying noise burst, the same every run. Every
// block of it keeps the whole tank busy.
#include <cmath>
#include <cstdint>
#include <vector>

inline std::vector<float> noiseBurst(std::int32_t length) {
    std::vector<float> input(static_cast<std::size_t>(length));
    std::uint32_t seed = 1;
    for (std::int32_t i = 0; i < length; ++i) {
        seed = seed * 1664525u + 1013904223u;
        input[i] = (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * std::exp(-0.01f * static_cast<float>(i));
    }
    return input;
}
