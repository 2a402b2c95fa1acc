#pragma once
// A circular delay line whose recirculated signal passes a one-pole damping
// low-pass before it is written back: a damped feedback comb. The sample read
// by a step is the one written activeLength steps earlier.
#include "engine/DelayUnitState.h"
#include "engine/Stored.h"

#include <cstdint>
#include <memory>

class DelayUnit : public DelayUnitState {
public:
    // Zero-filled buffer of n samples (n >= 1), position 0, active length n.
    // Damping and feedback keep their values. False (and no buffer) if the
    // allocation failed.
    bool resize(std::int32_t n);
    // Shortens the comb to allocatedLength x fraction samples, clamped to
    // 0..allocatedLength so that no fraction can send a step outside the
    // buffer, and zeroes the last activeLength entries of the buffer.
    void setLengthFraction(float fraction);
    void release();
    void setFeedback(float g) { feedback = g; }
    void setDamping(float d);
    // Zeroes the buffer and the loop state; lengths and coefficients stay.
    void clear();

    // One sample step. A position stranded at or beyond activeLength (after a
    // shortening) is still read and written once, then wraps to 0.
    float tick(float input) {
        const float y = samples[position];
        samples[position] = loop(*this, y, input);
        if (++position >= activeLength)
            position = 0;
        return y;
    }
    // What a step does to the unit's loop state when it reads y: the last
    // output and the damping state; returns the value it writes back.
    static float loop(DelayUnitState& unit, float y, float input) {
        unit.lastOutput = y;
        unit.dampState = static_cast<float>(
            damped(double(y), double(unit.dampState), double(unit.dampingComplement), double(unit.damping)));
        return static_cast<float>(recirculated(double(unit.dampState), double(unit.feedback), double(input)));
    }

    // The comb's equations in any arithmetic type (see Stored.h): the new
    // damping state from the sample read, and the value written back, which
    // the store rounds.
    template <typename V>
    static V damped(V y, V state, V complement, V pole) {
        return stored(y * complement + pole * state);
    }
    template <typename V>
    static V recirculated(V state, V feedback, V input) {
        return state * feedback + input;
    }

    // Active length for a fraction of n samples; NaN and negative give 0.
    static std::int32_t lengthFor(std::int32_t n, float fraction);

    std::unique_ptr<float[]> samples;
};
