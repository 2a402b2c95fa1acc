/*
 * A plain block of filters, gains, kick playback and rate, with no buffers, so it can be assigned
 * whole, as SpringTank::exportState does by slicing. fields() names each member so that
 * sameStateBits compares any two states field by field, and the check at the end ties that list to
 * the struct.
 */
#pragma once
// Everything a SpringTank holds but its delay units: the tank keeps it as its
// base, and an engine's exported state (EngineState) copies it whole.
#include "engine/ResonantFilter.h"
#include "engine/StateFields.h"

#include <array>

struct SpringTankState {
    static constexpr int kNumUnits = 16;

    ResonantFilter inputHighPass;
    ResonantFilter timbreFilter1;
    ResonantFilter timbreFilter2;
    ResonantFilter outputLowPass;
    float inputGain = 0.0f;
    float dispersionDepth = 0.0f;
    float dryGain = 0.0f;
    float wetGain = 0.0f;
    // The kick plays only while this is above 0 and kickPosition is short of the impulse's end.
    float kickGain = 0.0f;
    float kickPosition = 0.0f;
    // Set by build to the impulse rate divided by sampleRate; kickPosition grows by this much per
    // sample.
    float kickStep = 0.0f;
    // The rate a build falls back to when it is given a non-finite or non-positive one before any
    // valid rate.
    float sampleRate = 44100.0f;
    // Set true only once every buffer has been resized; releaseBuffers and a failed build leave it
    // false.
    bool built = false;

    // The four filters in signal order.
    std::array<ResonantFilter*, 4> filters() {
        return {&inputHighPass, &timbreFilter1, &timbreFilter2, &outputLowPass};
    }
    std::array<const ResonantFilter*, 4> filters() const {
        return {&inputHighPass, &timbreFilter1, &timbreFilter2, &outputLowPass};
    }

    static constexpr auto fields() {
        using S = SpringTankState;
        return std::tuple{StateField{"inputHighPass", &S::inputHighPass},
                          StateField{"timbreFilter1", &S::timbreFilter1},
                          StateField{"timbreFilter2", &S::timbreFilter2},
                          StateField{"outputLowPass", &S::outputLowPass},
                          StateField{"inputGain", &S::inputGain},
                          StateField{"dispersionDepth", &S::dispersionDepth},
                          StateField{"dryGain", &S::dryGain},
                          StateField{"wetGain", &S::wetGain},
                          StateField{"kickGain", &S::kickGain},
                          StateField{"kickPosition", &S::kickPosition},
                          StateField{"kickStep", &S::kickStep},
                          StateField{"sampleRate", &S::sampleRate},
                          StateField{"built", &S::built}};
    }
};
// A member left out of fields() that makes the listed sizes fall short of sizeof fails the build
// here.
static_assert(listsEveryField<SpringTankState>());
