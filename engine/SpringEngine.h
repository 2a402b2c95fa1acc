#pragma once
// The spring tank: sixteen damped combs in four banks, four resonant filters,
// the parameter mapping and the kick playback. Owned by the plug-in object.
//
// To read what the tank does to a sample, start with engine/SignalFlow.h, the
// flow one sample at a time that the reference engine
// (engine/reference/ReferenceSpringEngine.cpp) runs and this engine matches bit
// for bit. What follows here is how the fast form gets there.
//
// Threading: process() runs on the audio thread; setParameter() may run on any
// thread at any time, including during process(). resume()/releaseBuffers()
// run only while processing is stopped.
//
// setParameter() never touches the tank: it publishes the raw value in a
// per-parameter atomic slot, flags it and bumps a change counter (release).
// process() looks at the counter once per block (acquire) and applies the
// flagged values, in index order, before its first sample. When calls come
// between blocks this is exactly the same as applying them at the call, since
// the ten mappings touch disjoint fields. Two events need care:
//  - Kick: several sets between blocks restart the impulse once, with the
//    last value, which is what applying each of them would leave.
//  - SpringTension: each change zeroes the last activeLength entries of every
//    buffer. Those suffixes nest, so a batch of changes is the longest suffix
//    (the largest fraction seen, kept with an atomic max) followed by the last
//    fraction. Positions are never touched.
// resume() and releaseBuffers() first apply whatever is pending.
//
// Rest: a tank left in silence comes, after some seconds, to a state that
// repeats itself exactly (TankRest). Once the input has been +0 (or non-finite,
// which counts as 0) for a while, the engine tries now and then, at the end of
// a block, to settle; from then on blocks of silence are answered from the
// rest's outputs without running the tank. The first sample that is not +0, a
// parameter change, a resume or a release wakes the tank with the state it
// would have had (a parameter set to the value it has already, except
// SpringTension and Kick, changes nothing and keeps the rest). The attempts are
// spaced by the length of the tank's lines (TankRest::checkInterval), and the
// input is watched with a scan of the block that stops at its last loud sample,
// so a busy tank pays next to nothing for it.
//
// Samples: the stages that need no tank state (input scaling, the kick, the
// output clip and mix) run in passes over chunks of the block; the sample
// loop in between (TankLoop: sub-blocks and their passes) runs on one of
// the paths of TankKernel, portable, SSE2 or AVX2, picked once per engine.
// Every stored value is computed with the same double operations, in the
// same order, as in the sample-by-sample flow, so the result is bit for bit
// the same on every path (tests compare them on long random scripts in the
// shipped build).
//
// Bad input: a non-finite input sample counts as 0; a non-finite output
// sample is written as 0; a tank whose loops went non-finite is emptied at the
// end of the block (one test per block) without drawing a new spread;
// non-finite parameter values count as 0 and out-of-range ones are mapped as
// given, with lengths clamped to the buffers and filter feedback kept finite
// (SpringTank). Until a resume succeeds, process() copies input to output.
#include "engine/EngineState.h"
#include "engine/SpringTank.h"
#include "engine/TankKernel.h"
#include "engine/TankRest.h"

#include <array>
#include <atomic>
#include <cstdint>

class SpringEngine {
public:
    // Runs the sample loop on the given path (the best one this processor
    // has if the path is not available), chosen once for the engine's life.
    explicit SpringEngine(EnginePath path = bestEnginePath());
    ~SpringEngine();
    SpringEngine(const SpringEngine&) = delete;
    SpringEngine& operator=(const SpringEngine&) = delete;

    // Rebuilds the tank for sampleRate: kick rewound, filters cleared, buffers
    // resized and zeroed with a fresh spread drawn from the C runtime's rand()
    // (low 15 bits). A non-finite or non-positive rate keeps the previous one.
    // Returns false if a buffer could not be allocated; process() then copies
    // its input to its output until the next successful resume.
    bool resume(float sampleRate);
    // Same with a given draw r in 0..32767 instead of rand(), for tests.
    bool resume(float sampleRate, std::int32_t draw);

    // Frees every delay buffer (destruction).
    void releaseBuffers();

    // Maps one parameter value (index 0..9, any float) to the engine's
    // coefficients; indices outside 0..9 are ignored.
    void setParameter(std::int32_t index, float value);

    // One block; in and out may be the same buffer. frames <= 0 does nothing.
    void process(const float* in, float* out, std::int32_t frames);

    // The full state, for tests; call between blocks. A resting tank is
    // exported as it would be had it run.
    void exportState(EngineState& state) const;
    EnginePath path() const { return enginePath; }
    // Whether the next block of silence will skip the tank.
    bool resting() const { return rest.resting(); }

private:
    void applyPending();
    // A parameter other than SpringTension and Kick; a value that changes
    // nothing leaves a resting tank at rest.
    void applyKeepingRest(std::int32_t index, float value);
    void processTank(const float* in, float* out, std::int32_t frames);
    void wake();
    // After a block that ended with `quietTail` quiet samples out of `frames`.
    void watchForRest(std::int32_t quietTail, std::int32_t frames);

    SpringTank tank;
    TankKernel kernel;
    EnginePath enginePath;

    std::array<std::atomic<float>, kNumParams> pendingValues{};
    std::array<std::atomic<std::uint32_t>, kNumParams> pendingFlags{};
    // Largest SpringTension length fraction since the last apply.
    std::atomic<float> pendingLongestFraction;
    std::atomic<std::uint32_t> changeCounter{0};
    std::uint32_t appliedCounter = 0;

    TankRest rest;
    // Quiet samples at the end of what was processed, and how many of them
    // there must be for the next attempt to settle.
    std::int64_t quietRun = 0;
    std::int64_t nextCheck = 0;
    std::int32_t checkInterval = 0;
};
