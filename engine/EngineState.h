#pragma once
// A full copy of an engine's state, taken between blocks, so that two engines
// can be compared field by field and bit by bit: the tank's and the units'
// state structs as the engine holds them, and a copy of every buffer.
#include "engine/DelayUnitState.h"
#include "engine/SpringTankState.h"

#include <array>
#include <vector>

struct EngineState : SpringTankState {
    struct Unit : DelayUnitState {
        std::vector<float> samples;
    };

    std::array<Unit, kNumUnits> delayUnits;
};
