// Long silences: the shipped engine stops running a tank that has come to
// rest and wakes it when something happens, and must still match, sample for
// sample and state for state, the reference engine, which never rests. Each
// script is a row of steps: sound, silence in blocks of given sizes (odd ones,
// blocks of 1), parameter changes and resumes in the middle of a rest, sound
// that arrives in the middle of a block. Silences marked `rests` must put the
// shipped engine at rest, or the script proves nothing.
#include "engine/SpringEngine.h"
#include "engine/reference/EngineScript.h"
#include "engine/reference/ReferenceSpringEngine.h"
#include "tests/engine/support/ScriptRandom.h"
#include "tests/engine/support/StateComparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What a silence is made of. Non-finite input counts as 0 and keeps a rest;
// -0 does not (its sign could reach the output), so it keeps the tank awake.
enum class Quiet { kZero, kNonFinite, kNegativeZero };

struct Step {
    enum Kind { kSound, kSilence, kSet, kResume };
    Kind kind;
    double seconds = 0.0;
    std::vector<std::int32_t> blocks = {512};  // block sizes, used in turn
    Quiet quiet = Quiet::kZero;
    bool rests = false;      // silence: the engine must come to rest
    std::int32_t lead = 0;   // sound: quiet samples before it, in its first block
    std::int32_t index = 0;  // set: the parameter; resume: the draw
    float value = 0.0f;      // set: the value; resume: the rate
};

Step sound(double seconds, std::vector<std::int32_t> blocks = {512}, std::int32_t lead = 0) {
    return {Step::kSound, seconds, std::move(blocks), Quiet::kZero, false, lead};
}
Step silence(double seconds, std::vector<std::int32_t> blocks, bool rests, Quiet quiet = Quiet::kZero) {
    return {Step::kSilence, seconds, std::move(blocks), quiet, rests};
}
Step set(std::int32_t index, float value) {
    return {Step::kSet, 0.0, {}, Quiet::kZero, false, 0, index, value};
}
// A resume as the plug-in does it: the defaults applied again.
Step resume(float rate, std::int32_t draw) {
    return {Step::kResume, 0.0, {}, Quiet::kZero, false, 0, draw, rate};
}

struct Script {
    const char* name;
    float sampleRate;
    std::int32_t draw;
    std::vector<Step> steps;
};

const std::vector<Script>& scripts() {
    static const std::vector<Script> kScripts = {
        // A pluck and a minute at the defaults; sound arrives in the middle
        // of a block, and the next rest comes in blocks of an odd size.
        {"MinuteAtDefaults",
         44100.0f,
         12345,
         {sound(0.3), silence(62.0, {512}, true), sound(0.3, {512}, 300), silence(40.0, {997}, true),
          sound(0.05, {997}, 5)}},
        {"BlocksOfOne",
         44100.0f,
         7,
         {set(kSpringTension, 1.0f), sound(0.3, {64}), silence(12.0, {1}, true), sound(0.02, {1}),
          silence(12.0, {1, 2, 3}, true), sound(0.02, {3}, 1)}},
        // Every kind of change while at rest: each wakes the tank, which
        // then rests again where the change put it.
        {"ChangesDuringRest",
         44100.0f,
         12345,
         {sound(0.3), silence(25.0, {512}, true), set(kDecay, 0.7f), silence(40.0, {512}, true), set(kOutputMix, 0.2f),
          silence(5.0, {333}, true),
          // The values they have: the tank stays at rest (woken, it could
          // not settle again within half a second).
          set(kDecay, 0.7f), set(kOutputMix, 0.2f), silence(0.5, {512}, true), set(kSpringTension, 0.2f),
          silence(45.0, {512}, true), set(kKick, 0.6f), silence(46.0, {512}, true), set(kTimbre, 0.9f),
          set(kHiPass, 0.1f), set(kLoPass, 0.8f), set(kDamp, 0.0f), set(kDispersion, 1.0f), set(kInputVolume, 0.3f),
          silence(40.0, {4096}, true), sound(0.2, {128}, 77)}},
        // Resumes at other rates while at rest, tight springs (short loops).
        {"ResumesAtOtherRates",
         48000.0f,
         99,
         {set(kSpringTension, 1.0f), sound(0.3, {256}), silence(10.0, {4096}, true), resume(96000.0f, 3),
          set(kSpringTension, 0.9f), sound(0.3, {441}), silence(12.0, {1000}, true), resume(22050.0f, 32767),
          silence(16.0, {64}, true), sound(0.1, {64}, 63)}},
        // Non-finite samples keep a rest; -0 wakes the tank at once.
        {"QuietThatIsNotPlusZero",
         44100.0f,
         4242,
         {sound(0.3), silence(25.0, {512}, true, Quiet::kNonFinite), silence(0.5, {512}, false, Quiet::kNegativeZero),
          silence(3.0, {700}, true, Quiet::kNonFinite), sound(0.1)}},
        // The longest rests: full decay, and slack springs (long loops).
        {"LongDecay", 44100.0f, 1, {set(kDecay, 1.0f), sound(0.3, {2048}), silence(60.0, {2048}, true), sound(0.1)}},
        {"SlackSprings",
         44100.0f,
         31,
         {set(kSpringTension, 0.0f), sound(0.3), silence(40.0, {512}, true), sound(0.1, {512}, 511)}},
    };
    return kScripts;
}

class EngineRest : public testing::TestWithParam<std::tuple<EnginePath, std::size_t>> {
protected:
    void SetUp() override {
        const EnginePath path = std::get<0>(GetParam());
        if (!isAvailable(path))
            GTEST_SKIP() << pathName(path) << " path not available on this processor";
        shipped = std::make_unique<SpringEngine>(path);
        reference = std::make_unique<ReferenceSpringEngine>();
    }

    // Both engines over `input`, cut into blocks of the given sizes in turn;
    // every output sample compared, the state every few seconds and at the
    // end. Returns the number of blocks after which the shipped engine rested.
    int run(const std::vector<float>& input, const std::vector<std::int32_t>& blocks, const std::string& where) {
        int restingBlocks = 0;
        std::size_t next = 0;
        std::size_t sinceState = 0;
        const std::size_t stateEvery = static_cast<std::size_t>(5.0f * rate);
        for (std::size_t start = 0; start < input.size(); next = (next + 1) % blocks.size()) {
            const std::size_t frames = std::min<std::size_t>(blocks[next], input.size() - start);
            expected.assign(input.begin() + start, input.begin() + start + frames);
            actual = expected;
            reference->process(expected.data(), expected.data(), static_cast<std::int32_t>(frames));
            // In place and apart, in turn.
            if (++blockCount % 2)
                shipped->process(actual.data(), actual.data(), static_cast<std::int32_t>(frames));
            else
                shipped->process(input.data() + start, actual.data(), static_cast<std::int32_t>(frames));
            restingBlocks += shipped->resting();
            for (std::size_t i = 0; i < frames; ++i)
                if (bitsOf(expected[i]) != bitsOf(actual[i])) {
                    ADD_FAILURE() << where << ": sample " << start + i << " (block of " << frames
                                  << "): " << expected[i] << " vs " << actual[i];
                    return restingBlocks;
                }
            start += frames;
            sinceState += frames;
            if (sinceState >= stateEvery || start == input.size()) {
                sinceState = 0;
                if (!compareStates(where + " at sample " + std::to_string(start)))
                    return restingBlocks;
            }
        }
        return restingBlocks;
    }

    bool compareStates(const std::string& where) {
        reference->exportState(expectedState);
        shipped->exportState(actualState);
        const testing::AssertionResult same = sameState(expectedState, actualState);
        EXPECT_TRUE(same) << where;
        return same;
    }

    std::vector<float> samplesOf(const Step& step) {
        const std::size_t n = static_cast<std::size_t>(step.seconds * rate);
        std::vector<float> input(step.lead + n, 0.0f);
        for (std::size_t i = 0; i < n; ++i) {
            if (step.kind == Step::kSound) {
                // A pluck: noise that decays over a tenth of a second.
                const float envelope = std::exp(-10.0f * static_cast<float>(i) / rate);
                input[step.lead + i] = 0.5f * envelope * random.uniform(-1.0f, 1.0f);
            } else if (step.quiet == Quiet::kNegativeZero) {
                input[i] = -0.0f;
            } else if (step.quiet == Quiet::kNonFinite && random.chance(5)) {
                static const float kOdd[] = {std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity()};
                input[i] = kOdd[random.below(3)];
            }
        }
        return input;
    }

    std::unique_ptr<SpringEngine> shipped;
    std::unique_ptr<ReferenceSpringEngine> reference;
    ScriptRandom random{2026};
    float rate = 44100.0f;
    int blockCount = 0;
    std::vector<float> expected, actual;
    EngineState expectedState, actualState;
};

TEST_P(EngineRest, MatchesTheReferenceThatNeverRests) {
    if (IsSkipped())
        return;
    const Script& script = scripts()[std::get<1>(GetParam())];
    rate = script.sampleRate;
    resumeWithDefaults(*shipped, rate, script.draw);
    resumeWithDefaults(*reference, rate, script.draw);
    for (std::size_t s = 0; s < script.steps.size(); ++s) {
        const Step& step = script.steps[s];
        const std::string where = "step " + std::to_string(s);
        switch (step.kind) {
            case Step::kSet:
                shipped->setParameter(step.index, step.value);
                reference->setParameter(step.index, step.value);
                break;
            case Step::kResume:
                rate = step.value;
                ASSERT_EQ(resumeWithDefaults(*shipped, rate, step.index),
                          resumeWithDefaults(*reference, rate, step.index));
                break;
            case Step::kSound:
            case Step::kSilence: {
                const int restingBlocks = run(samplesOf(step), step.blocks, where);
                ASSERT_FALSE(HasFailure());
                if (step.kind == Step::kSilence) {
                    EXPECT_EQ(restingBlocks > 0, step.rests) << where << ": " << restingBlocks << " blocks at rest";
                }
                ASSERT_TRUE(compareStates(where + " end"));
                break;
            }
        }
    }
}

std::string scriptName(const testing::TestParamInfo<std::tuple<EnginePath, std::size_t>>& info) {
    return std::string(pathName(std::get<0>(info.param))) + scripts()[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, EngineRest,
                         testing::Combine(testing::ValuesIn(kEnginePaths),
                                          testing::Range<std::size_t>(0, scripts().size())),
                         scriptName);

}  // namespace
