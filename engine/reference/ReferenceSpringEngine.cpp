/*
 * Steps the tank sample by sample through the shared signal flow; an unbuilt tank passes the
 * sanitized input through unchanged.
 */
#include "engine/reference/ReferenceSpringEngine.h"

#include "engine/SignalFlow.h"

float ReferenceSpringEngine::scaledClip(float o) {
    return signalFlow::scaledClip(o);
}

void ReferenceSpringEngine::process(const float* in, float* out, std::int32_t frames) {
    for (std::int32_t i = 0; i < frames; ++i) {
        const float input = SpringTank::sanitized(in[i]);
        out[i] = tank.built ? SpringTank::sanitized(step(input)) : input;
    }
    // Checked once per block, after every sample: a non-finite loop state is cleared.
    if (tank.built && !tank.loopStateIsFinite())
        tank.clearLoops();
}

float ReferenceSpringEngine::step(float in) {
    return signalFlow::step(tank, in, [this](int k, float v) { return double(tank.delayUnits[k].tick(v)); });
}
