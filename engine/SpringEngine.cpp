#include "engine/SpringEngine.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr float kNoFraction = -std::numeric_limits<float>::infinity();

}  // namespace

SpringEngine::SpringEngine(EnginePath path)
    : kernel(tankKernel(path)),
      enginePath(isAvailable(path) ? path : bestEnginePath()),
      pendingLongestFraction(kNoFraction) {}

SpringEngine::~SpringEngine() = default;

bool SpringEngine::resume(float sampleRate) {
    return resume(sampleRate, std::rand() & 0x7fff);
}

bool SpringEngine::resume(float sampleRate, std::int32_t draw) {
    applyPending();
    return tank.build(sampleRate, draw);
}

void SpringEngine::releaseBuffers() {
    applyPending();
    tank.releaseBuffers();
}

void SpringEngine::setParameter(std::int32_t index, float value) {
    if (!isParameterIndex(index))
        return;
    if (index == kSpringTension) {
        const float fraction = SpringTank::lengthFraction(value);
        float longest = pendingLongestFraction.load(std::memory_order_relaxed);
        while (fraction > longest &&
               !pendingLongestFraction.compare_exchange_weak(longest, fraction, std::memory_order_relaxed)) {
        }
    }
    pendingValues[index].store(value, std::memory_order_relaxed);
    pendingFlags[index].store(1, std::memory_order_release);
    changeCounter.fetch_add(1, std::memory_order_release);
}

void SpringEngine::applyPending() {
    const std::uint32_t counter = changeCounter.load(std::memory_order_acquire);
    if (counter == appliedCounter)
        return;
    appliedCounter = counter;
    for (std::int32_t index = 0; index < kNumParams; ++index) {
        if (pendingFlags[index].exchange(0, std::memory_order_acq_rel) == 0)
            continue;
        const float value = pendingValues[index].load(std::memory_order_relaxed);
        if (index == kSpringTension)
            tank.applyTension(value, pendingLongestFraction.exchange(kNoFraction, std::memory_order_relaxed));
        else
            tank.applyParameter(index, value);
    }
}

void SpringEngine::exportState(EngineState& state) const {
    tank.exportState(state);
}

void SpringEngine::process(const float* in, float* out, std::int32_t frames) {
    if (frames <= 0)
        return;
    applyPending();
    if (!tank.built) {
        for (std::int32_t i = 0; i < frames; ++i)
            out[i] = SpringTank::sanitized(in[i]);
        return;
    }
    processTank(in, out, frames);
    if (!tank.loopStateIsFinite())
        tank.clearLoops();
}

namespace {

// Samples per pass of the per-sample stages; bounds the scratch memory.
constexpr std::int32_t kChunk = TankChunk::kMaxFrames;

}  // namespace

void SpringEngine::processTank(const float* in, float* out, std::int32_t frames) {
    float input[kChunk], highPassIn[kChunk], lowPassOut[kChunk];
    double kick[kChunk];
    const float inputGain = tank.inputGain;
    const double dryGain = tank.dryGain;
    const double wetGain = tank.wetGain;
    for (std::int32_t start = 0; start < frames; start += kChunk) {
        const std::int32_t m = std::min(kChunk, frames - start);
        // Separate loops, so that the compiler vectorizes all but the kick.
        // The input is kept: in and out may be the same buffer.
        for (std::int32_t i = 0; i < m; ++i) {
            input[i] = SpringTank::sanitized(in[start + i]);
            // Single float operations, as exact as double ones (see scaledClip).
            highPassIn[i] = input[i] * inputGain * 0.5f;
        }
        if (tank.kickIsPlaying()) {
            for (std::int32_t i = 0; i < m; ++i)
                kick[i] = tank.kickContribution();
        } else {
            std::fill(kick, kick + m, 0.0);
        }
        kernel(tank, TankChunk{highPassIn, kick, lowPassOut, m});
        float* const clipped = lowPassOut;
        for (std::int32_t i = 0; i < m; ++i)
            clipped[i] = SpringTank::scaledClip(lowPassOut[i]);
        for (std::int32_t i = 0; i < m; ++i)
            out[start + i] =
                SpringTank::sanitized(static_cast<float>(double(input[i]) * dryGain + wetGain * double(clipped[i])));
    }
}
