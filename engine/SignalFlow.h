#pragma once
// What the tank does to one sample, written to read like the signal flow:
// the reference engine (engine/reference/) runs it on its units, and a tank
// at rest (TankRest) on a model whose comb lines each hold one value. The
// shipped engine's kernels compute the same bits their own way.
//
// tick(k, input) steps delay unit k with the input and returns, in double,
// the sample it read.
#include "engine/SpringTank.h"
#include "engine/SpringTankState.h"

#include <algorithm>
#include <cmath>

namespace signalFlow {

inline float single(double v) {
    return static_cast<float>(v);
}

// The output stage, every step in double and rounded to float.
inline float scaledClip(float o) {
    const float z = single(double(o) * double(0.1f));
    const float hi = std::fabs(single(double(z) + 1.0));
    const float lo = std::fabs(single(double(z) - 1.0));
    const float c = single((double(hi) - double(lo)) * 0.5);
    return std::max(std::min(c, 1.0f), -1.0f);
}

// One sample of the (sanitized) input `in`; returns the output before it is
// sanitized.
template <typename Tick>
float step(SpringTankState& t, float in, Tick&& tick) {
    const float a = single(double(in) * t.inputGain);
    const float x = single(0.5 * a);
    const float h = t.inputHighPass.highPass(x);

    const double y0 = tick(0, h), y1 = tick(1, h), y2 = tick(2, h), y3 = tick(3, h);
    const float mA = single((((y0 - y1) + y2) - y3) * t.dispersionDepth);
    const float xB = single(h * (mA + 1.0));

    const double y4 = tick(4, xB), y5 = tick(5, xB), y6 = tick(6, xB), y7 = tick(7, xB);
    const float sB = single(((y4 - y5) + y6) - y7);
    const float t1 = t.timbreFilter1.lowPass(sB);

    const double kick = SpringTank::kickContribution(t.kickGain, t.kickPosition, t.kickStep);
    const float xC = single(single(xB + kick) * (t1 + 1.0));

    const double y8 = tick(8, xC), y9 = tick(9, xC), y10 = tick(10, xC), y11 = tick(11, xC);
    const float sC = single(((y8 - y9) + y10) - y11);
    const float t2 = t.timbreFilter2.lowPass(sC);

    const float xD = single(xC + ((double(t1) + mA) + t2));
    const double y12 = tick(12, xD), y13 = tick(13, xD), y14 = tick(14, xD), y15 = tick(15, xD);
    const float sD = single(((y13 + y12) - y14) - y15);

    const float w = single((0.5 * t2 + (mA + 0.5 * t1)) + sD);
    const float o = t.outputLowPass.lowPass(w);
    const float c = scaledClip(o);
    return single(in * double(t.dryGain) + t.wetGain * double(c));
}

}  // namespace signalFlow
