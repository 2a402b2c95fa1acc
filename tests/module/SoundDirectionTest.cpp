// Each control moves the sound the way its name says. Two settings per
// control, rendered through the module as a host drives it, and one measured
// quantity that must move in the stated direction. The springs' spread is
// random per instance, so the two settings are far apart and the quantities
// are chosen to move by much more than the spread does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "tests/module/ModuleCopy.h"
#include "tests/module/RecordingHost.h"

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr int kBlock = 512;
constexpr int kBurst = 11025;     // 0.25 s of noise
constexpr int kLength = 88200;    // 2 s in all
constexpr int kLateTail = 33075;  // 0.5 s after the burst ends

using Samples = std::vector<float>;

// The same noise burst for every render: a fixed linear congruential sequence.
Samples noiseBurst() {
    Samples input(kLength, 0.0f);
    uint32_t state = 12345u;
    for (int i = 0; i < kBurst; ++i) {
        state = state * 1664525u + 1013904223u;
        input[i] = 0.5f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return input;
}

double energy(const Samples& x, int from, int to) {
    double sum = 0.0;
    for (int i = from; i < to; ++i) {
        sum += static_cast<double>(x[i]) * x[i];
    }
    return sum;
}

// Share of the energy above roughly 5 kHz (first difference) in a stretch.
double brightness(const Samples& x, int from, int to) {
    double difference = 0.0;
    for (int i = from + 1; i < to; ++i) {
        const double d = static_cast<double>(x[i]) - x[i - 1];
        difference += d * d;
    }
    return difference / (energy(x, from, to) + 1e-30);
}

// Share of the energy below roughly 200 Hz (one-pole low-pass) in a stretch.
double lowShare(const Samples& x, int from, int to) {
    const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * 200.0 / kSampleRate);
    double y = 0.0, low = 0.0;
    for (int i = from; i < to; ++i) {
        y += a * (x[i] - y);
        low += y * y;
    }
    return low / (energy(x, from, to) + 1e-30);
}

// The first sample of the reverberation (the dry path is off): the shorter
// the springs, the sooner the first echo.
double firstEcho(const Samples& x) {
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i] != 0.0f) {
            return static_cast<double>(i);
        }
    }
    return static_cast<double>(x.size());
}

struct Measure {
    const char* what;
    std::function<double(const Samples& out)> of;
};

const Measure kLevel{"output level", [](const Samples& out) { return energy(out, 0, kLength); }};
const Measure kTailLength{"late tail energy", [](const Samples& out) { return energy(out, kLateTail, kLength); }};
const Measure kTailBrightness{"tail brightness", [](const Samples& out) { return brightness(out, kBurst, kLength); }};
// Damping acts on every pass through the springs: it shows in the late tail.
const Measure kLateBrightness{"late tail brightness",
                              [](const Samples& out) { return brightness(out, kLateTail, kLength); }};
const Measure kLowBand{"low-band share", [](const Samples& out) { return lowShare(out, 0, kLength); }};
const Measure kFirstEcho{"first echo (samples)", [](const Samples& out) { return firstEcho(out); }};
const Measure kWetShare{"tail energy over burst energy",
                        [](const Samples& out) { return energy(out, kBurst, kLength) / energy(out, 0, kBurst); }};

struct DirectionCase {
    int index;
    const char* control;
    const Measure* measure;
    int direction;  // +1: the quantity grows from the low to the high setting
    enum Input { kNoise, kImpulse, kSilence } input = kNoise;
};

void PrintTo(const DirectionCase& c, std::ostream* os) {
    *os << c.control;
}

// Every case renders with OutputMix at 1 (wet only) unless it is the control
// under test, so the quantities describe the reverberation.
const DirectionCase kCases[] = {
    {0, "InputVolume", &kLevel, +1},
    {1, "Decay", &kTailLength, +1},
    {2, "Damp", &kLateBrightness, -1},
    {3, "Dispersion", &kLevel, +1},
    {4, "SpringTension", &kFirstEcho, -1, DirectionCase::kImpulse},
    {5, "Timbre", &kTailBrightness, +1},
    {6, "HiPass", &kLowBand, -1},
    {7, "LoPass", &kTailBrightness, +1},
    {8, "OutputMix", &kWetShare, +1},
    {9, "Kick", &kLevel, +1, DirectionCase::kSilence},
};

class SoundDirectionTest : public ::testing::TestWithParam<DirectionCase> {
protected:
    static void SetUpTestSuite() { module = std::make_unique<ModuleCopy>(); }
    static void TearDownTestSuite() { module.reset(); }

    // A fresh instance, set up as a host does, with one control at `value`.
    Samples render(const DirectionCase& c, float value) {
        VstEntry entry = module->entry("VSTPluginMain");
        EXPECT_NE(entry, nullptr);
        if (entry == nullptr) {
            return {};
        }
        RecordingHost::reset();
        AEffect* effect = entry(RecordingHost::callback);
        EXPECT_NE(effect, nullptr);
        if (effect == nullptr) {
            return {};
        }
        auto dispatch = [effect](VstInt32 opcode, VstIntPtr argument = 0, float opt = 0.0f) {
            return effect->dispatcher(effect, opcode, 0, argument, nullptr, opt);
        };
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, kSampleRate);
        dispatch(effSetBlockSize, kBlock);
        dispatch(effMainsChanged, 1);
        effect->setParameter(effect, 8, 1.0f);
        effect->setParameter(effect, c.index, value);

        Samples input = c.input == DirectionCase::kNoise ? noiseBurst() : Samples(kLength, 0.0f);
        if (c.input == DirectionCase::kImpulse) {
            input[0] = 1.0f;
        }
        Samples output(kLength, 0.0f);
        for (int at = 0; at < kLength; at += kBlock) {
            float* inputs[] = {input.data() + at};
            float* outputs[] = {output.data() + at};
            effect->processReplacing(effect, inputs, outputs, std::min(kBlock, kLength - at));
        }
        dispatch(effMainsChanged, 0);
        dispatch(effClose);
        return output;
    }

    static std::unique_ptr<ModuleCopy> module;
};

std::unique_ptr<ModuleCopy> SoundDirectionTest::module;

TEST_P(SoundDirectionTest, ControlMovesTheSoundItsWay) {
    const DirectionCase& c = GetParam();
    ASSERT_TRUE(module->loaded()) << "cannot load " << module->path();
    const Samples low = render(c, 0.1f);
    const Samples high = render(c, 0.9f);
    ASSERT_EQ(low.size(), static_cast<size_t>(kLength));
    ASSERT_EQ(high.size(), static_cast<size_t>(kLength));
    const double atLow = c.measure->of(low);
    const double atHigh = c.measure->of(high);
    ASSERT_TRUE(std::isfinite(atLow) && std::isfinite(atHigh));
    // At least 10 % apart, in the stated direction.
    const double ratio = atHigh / atLow;
    if (c.direction > 0) {
        EXPECT_GT(ratio, 1.1) << c.measure->what << " at 0.1: " << atLow << ", at 0.9: " << atHigh;
    } else {
        EXPECT_LT(ratio, 1.0 / 1.1) << c.measure->what << " at 0.1: " << atLow << ", at 0.9: " << atHigh;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryControl, SoundDirectionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DirectionCase>& param) {
                             return std::string(param.param.control);
                         });

}  // namespace
