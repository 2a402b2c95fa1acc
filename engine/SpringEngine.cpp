#include "engine/SpringEngine.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>

namespace {

constexpr float kNoFraction = -std::numeric_limits<float>::infinity();

// A sample the tank takes as +0: +0 itself and, since they count as 0, NaN
// and the infinities. -0 is not quiet: its sign can reach the output.
bool quiet(float v) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    return bits == 0 || (bits & 0x7f800000u) == 0x7f800000u;
}

// Samples checked together, so that the test of a stretch vectorizes.
constexpr std::int32_t kQuietGroup = 16;

bool groupIsQuiet(const float* in) {
    std::uint32_t loud = 0;
    for (std::int32_t i = 0; i < kQuietGroup; ++i)
        loud |= quiet(in[i]) ? 0u : 1u;
    return loud == 0;
}

// How many samples from the start of the block are quiet.
std::int32_t quietPrefix(const float* in, std::int32_t frames) {
    std::int32_t i = 0;
    while (i + kQuietGroup <= frames && groupIsQuiet(in + i))
        i += kQuietGroup;
    while (i < frames && quiet(in[i]))
        ++i;
    return i;
}

// How many samples at the end of the block are quiet.
std::int32_t quietSuffix(const float* in, std::int32_t frames) {
    std::int32_t end = frames;
    while (end >= kQuietGroup && groupIsQuiet(in + end - kQuietGroup))
        end -= kQuietGroup;
    while (end > 0 && quiet(in[end - 1]))
        --end;
    return frames - end;
}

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
    // The build keeps the combs' damping states: they must be where the
    // skipped samples would have left them.
    wake();
    const bool built = tank.build(sampleRate, draw);
    checkInterval = TankRest::checkInterval(tank);
    nextCheck = checkInterval;
    return built;
}

void SpringEngine::releaseBuffers() {
    applyPending();
    wake();
    tank.releaseBuffers();
}

void SpringEngine::wake() {
    rest.wake(tank);
    quietRun = 0;
    nextCheck = checkInterval;
}

void SpringEngine::watchForRest(std::int32_t quietTail, std::int32_t frames) {
    if (quietTail < frames) {
        quietRun = quietTail;
        nextCheck = checkInterval;
    } else {
        quietRun += frames;
    }
    if (quietRun >= nextCheck && !rest.settle(tank))
        nextCheck = quietRun + checkInterval;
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
        if (index == kSpringTension) {
            // Clears entries of the lines, even at the same value.
            wake();
            tank.applyTension(value, pendingLongestFraction.exchange(kNoFraction, std::memory_order_relaxed));
        } else if (index == kKick) {
            wake();
            tank.applyParameter(index, value);
        } else {
            applyKeepingRest(index, value);
        }
    }
}

void SpringEngine::applyKeepingRest(std::int32_t index, float value) {
    if (!rest.resting()) {
        tank.applyParameter(index, value);
        return;
    }
    // A change moves the point the tank rests at; but hosts often send the
    // value a parameter already has, and that keeps the rest. These
    // parameters change only the coefficients, so the tank is tried first
    // and put back if anything changed: the skipped samples ran with the
    // old coefficients.
    const SpringTankState tankBefore = tank;
    std::array<DelayUnitState, SpringTank::kNumUnits> unitsBefore;
    std::copy(tank.delayUnits.begin(), tank.delayUnits.end(), unitsBefore.begin());
    tank.applyParameter(index, value);
    bool same = sameStateBits(tankBefore, static_cast<const SpringTankState&>(tank));
    for (int k = 0; k < SpringTank::kNumUnits && same; ++k)
        same = sameStateBits(unitsBefore[k], static_cast<const DelayUnitState&>(tank.delayUnits[k]));
    if (same)
        return;
    static_cast<SpringTankState&>(tank) = tankBefore;
    for (int k = 0; k < SpringTank::kNumUnits; ++k)
        static_cast<DelayUnitState&>(tank.delayUnits[k]) = unitsBefore[k];
    wake();
    tank.applyParameter(index, value);
}

void SpringEngine::exportState(EngineState& state) const {
    tank.exportState(state);
    rest.catchUp(state);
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
    std::int32_t done = 0;
    if (rest.resting()) {
        // Measured before the outputs are written: in and out may be one.
        done = quietPrefix(in, frames);
        rest.fill(out, done);
        if (done == frames)
            return;
        wake();
    }
    const std::int32_t remaining = frames - done;
    const std::int32_t quietTail = quietSuffix(in + done, remaining);
    processTank(in + done, out + done, remaining);
    if (!tank.loopStateIsFinite())
        tank.clearLoops();
    watchForRest(quietTail, remaining);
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
