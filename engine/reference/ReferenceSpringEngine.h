#pragma once
// The engine written to read like the signal flow, one sample at a time, with
// every parameter applied at the moment it is set and no shortcut of any kind
// (it never rests): its sample is engine/SignalFlow.h on the real delay
// units. The shipped SpringEngine must match it bit for bit, output and
// state. Tests and the benchmark link it; the module does not.
#include "engine/EngineState.h"
#include "engine/SpringTank.h"

#include <cstdint>

class ReferenceSpringEngine {
public:
    bool resume(float sampleRate, std::int32_t draw) { return tank.build(sampleRate, draw); }
    void releaseBuffers() { tank.releaseBuffers(); }
    void setParameter(std::int32_t index, float value) { tank.applyParameter(index, value); }
    void process(const float* in, float* out, std::int32_t frames);
    void exportState(EngineState& state) const { tank.exportState(state); }

    // The output stage, every step in double and rounded to float.
    static float scaledClip(float o);

private:
    float step(float in);

    SpringTank tank;
};
