#pragma once
// Everything a DelayUnit holds but its buffer: the unit keeps it as its base,
// and an engine's exported state (EngineState) copies it whole.
#include "engine/StateFields.h"

#include <cstdint>

struct DelayUnitState {
    std::int32_t position = 0;
    std::int32_t allocatedLength = 0;
    std::int32_t activeLength = 0;
    float feedback = 0.0f;
    float dampState = 0.0f;
    float damping = 0.0f;
    float dampingComplement = 0.0f;
    float lastOutput = 0.0f;

    static constexpr auto fields() {
        using S = DelayUnitState;
        return std::tuple{StateField{"position", &S::position},
                          StateField{"allocatedLength", &S::allocatedLength},
                          StateField{"activeLength", &S::activeLength},
                          StateField{"feedback", &S::feedback},
                          StateField{"dampState", &S::dampState},
                          StateField{"damping", &S::damping},
                          StateField{"dampingComplement", &S::dampingComplement},
                          StateField{"lastOutput", &S::lastOutput}};
    }
};
static_assert(listsEveryField<DelayUnitState>());
