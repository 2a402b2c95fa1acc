#include "engine/SpringTank.h"

namespace {

// The mapping of a parameter value x (0..1 in range) to coefficients. Each
// constant is a float, used in double arithmetic; a few offsets are exact in
// double and stay double, which changes the rounding of the result.

// Decay: comb feedback from 0.9 (x = 0) to 0.98 (x = 1). Bank D, the longest
// combs, rings at 0.94 times that so that it does not outlast the others.
constexpr float kFeedbackFloor = 0.9f;
constexpr float kFeedbackRange = 0.08f;
constexpr float kBankDFeedbackScale = 0.94f;
// Damp: pole of the damping low-pass from 0.5 to 0.7, the more the darker.
constexpr double kDampingFloor = 0.5;
constexpr float kDampingRange = 0.2f;
// SpringTension: the part of every buffer in use, from 0.9 (x = 0, slack,
// low resonances) down to 0.1 (x = 1, tight).
constexpr float kTensionFloor = 0.1f;
constexpr float kTensionRange = 0.8f;
// Timbre: cutoffs of the two strongly resonant filters on bank B's and bank
// C's sums, moved together, 0.09 apart.
constexpr float kTimbre1Floor = 0.37f;
constexpr float kTimbre2Floor = 0.46f;
constexpr float kTimbreRange = 0.4f;
constexpr float kTimbreResonance = 0.8f;
// HiPass and LoPass: mildly resonant filters on the tank's input and output.
constexpr float kHiPassFloor = 0.1f;
constexpr float kHiPassRange = 0.1f;
constexpr double kLoPassFloor = 0.25;
constexpr float kLoPassRange = 0.3f;
constexpr float kEdgeResonance = 0.1f;
// OutputMix: a crossfade with both gains at 1 in the middle; the dry gain is
// derived from the unclamped wet gain.
constexpr double kMixSpan = 2.0;

// Building: the spread of the delay lengths, 2.0 to 2.1 times the time
// constants, drawn once per build. The draw (0..32767) is scaled by a factor
// just below 1/32768, so the unit value stays below 1.
constexpr double kDrawScale = 3.0517570849042386e-05;
constexpr double kSpreadFloor = 2.0;
constexpr float kSpreadRange = 0.1f;

// x * range + floor: the shape of most mappings, rounded where it is stored.
double scaled(double x, float range, double floor) {
    return x * double(range) + floor;
}

float single(double v) {
    return static_cast<float>(v);
}

}  // namespace

const std::array<float, SpringTank::kNumUnits> SpringTank::kTimeConstants = {
    0.001f,  0.0011f, 0.0013f, 0.0016f, 0.0177f, 0.0194f, 0.0225f, 0.0257f,
    0.0418f, 0.0435f, 0.0471f, 0.0494f, 0.0674f, 0.0677f, 0.0678f, 0.068f,
};

bool SpringTank::build(float rate, std::int32_t draw) {
    if (rate > 0.0f && rate - rate == 0.0f)
        sampleRate = rate;
    kickStep = single(double(kKickImpulseRate) / double(sampleRate));
    kickPosition = 0.0f;
    inputHighPass = {};
    timbreFilter1 = {};
    timbreFilter2 = {};
    outputLowPass = {};

    const float unitDraw = single(double(draw & 0x7fff) * kDrawScale);
    const float spread = single(scaled(unitDraw, kSpreadRange, kSpreadFloor));
    built = false;
    for (int k = 0; k < kNumUnits; ++k) {
        const double n = double(sampleRate) * double(spread) * double(kTimeConstants[k]);
        // Every rate gives every unit at least one sample.
        const std::int32_t length = n < 1.0 ? 1 : n < kMaxUnitLength ? static_cast<std::int32_t>(n) : 0;
        if (length == 0 || !delayUnits[k].resize(length)) {
            releaseBuffers();
            return false;
        }
    }
    built = true;
    return true;
}

void SpringTank::releaseBuffers() {
    for (DelayUnit& unit : delayUnits)
        unit.release();
    built = false;
}

float SpringTank::lengthFraction(float value) {
    return single(1.0 - scaled(sanitized(value), kTensionRange, kTensionFloor));
}

void SpringTank::applyTension(float value, float largestFraction) {
    const float fraction = lengthFraction(value);
    for (DelayUnit& unit : delayUnits) {
        if (largestFraction > fraction)
            unit.setLengthFraction(largestFraction);
        unit.setLengthFraction(fraction);
    }
}

void SpringTank::applyParameter(std::int32_t index, float value) {
    const float sane = sanitized(value);
    const double x = sane;
    switch (index) {
        case kInputVolume:
            inputGain = sane;
            break;
        case kDecay: {
            const float g = single(scaled(x, kFeedbackRange, kFeedbackFloor));
            const float bankD = single(double(g) * double(kBankDFeedbackScale));
            for (int k = 0; k < kNumUnits; ++k)
                delayUnits[k].setFeedback(k < kFirstBankDUnit ? g : bankD);
            break;
        }
        case kDamp: {
            const float d = single(scaled(x, kDampingRange, kDampingFloor));
            for (DelayUnit& unit : delayUnits)
                unit.setDamping(d);
            break;
        }
        case kDispersion:
            dispersionDepth = single(x + x);
            break;
        case kSpringTension:
            applyTension(sane, lengthFraction(sane));
            break;
        case kTimbre:
            timbreFilter1.setCoefficients(single(scaled(x, kTimbreRange, kTimbre1Floor)), kTimbreResonance);
            timbreFilter2.setCoefficients(single(scaled(x, kTimbreRange, kTimbre2Floor)), kTimbreResonance);
            break;
        case kHiPass:
            inputHighPass.setCoefficients(single(scaled(x, kHiPassRange, kHiPassFloor)), kEdgeResonance);
            break;
        case kLoPass:
            outputLowPass.setCoefficients(single(scaled(x, kLoPassRange, kLoPassFloor)), kEdgeResonance);
            break;
        case kOutputMix: {
            const float w = single(kMixSpan * x);
            const float d = single(kMixSpan - double(w));
            wetGain = w > 1.0f ? 1.0f : w;
            dryGain = d > 1.0f ? 1.0f : d;
            break;
        }
        case kKick:
            kickGain = sane;
            kickPosition = 0.0f;
            break;
        default:
            break;
    }
}

bool SpringTank::loopStateIsFinite() const {
    double sum = 0.0;
    for (const DelayUnit& unit : delayUnits)
        sum += double(unit.dampState) + double(unit.lastOutput);
    for (const ResonantFilter* filter : filters())
        sum += double(filter->stage1) + double(filter->stage2);
    return sum - sum == 0.0;
}

void SpringTank::clearLoops() {
    for (DelayUnit& unit : delayUnits)
        unit.clear();
    for (ResonantFilter* filter : filters())
        filter->stage1 = filter->stage2 = 0.0f;
}

void SpringTank::exportState(EngineState& state) const {
    static_cast<SpringTankState&>(state) = *this;
    for (int k = 0; k < kNumUnits; ++k) {
        const DelayUnit& unit = delayUnits[k];
        EngineState::Unit& copy = state.delayUnits[k];
        static_cast<DelayUnitState&>(copy) = unit;
        copy.samples.assign(unit.samples.get(), unit.samples.get() + unit.allocatedLength);
    }
}
