#pragma once
// Helpers the engine tests and the benchmark share: the parameter values a
// new plug-in applies after every resume, the engine's paths, and bit-level
// views of samples.
#include "engine/TankKernel.h"
#include "params/ParameterIndex.h"

#include <array>
#include <bit>
#include <cstdint>

constexpr std::array<float, kNumParams> kDefaultParameters = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f,
                                                              0.5f, 0.5f, 0.5f, 0.5f, 0.0f};

// Resumes an engine and applies the defaults, as the plug-in's resume does.
template <typename Engine>
bool resumeWithDefaults(Engine& engine, float sampleRate, std::int32_t draw) {
    const bool built = engine.resume(sampleRate, draw);
    for (std::int32_t index = 0; index < kNumParams; ++index)
        engine.setParameter(index, kDefaultParameters[index]);
    return built;
}

// Every path, whether or not this processor runs it.
constexpr std::array<EnginePath, 3> kEnginePaths = {EnginePath::kPortable, EnginePath::kBaseline, EnginePath::kAvx2};

inline const char* pathName(EnginePath path) {
    switch (path) {
        case EnginePath::kPortable:
            return "Portable";
        case EnginePath::kBaseline:
            return "Baseline";
        case EnginePath::kAvx2:
            return "Avx2";
    }
    return "Unknown";
}

inline std::uint32_t bitsOf(float v) {
    return std::bit_cast<std::uint32_t>(v);
}
