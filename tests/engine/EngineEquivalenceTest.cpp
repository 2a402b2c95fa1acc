// The shipped engine against the straightforward one: every output sample and
// the full state after every block, over long random scripts, on every path
// this processor runs (so the baseline is checked on AVX2 machines too).
#include "engine/SpringEngine.h"
#include "engine/reference/EngineScript.h"
#include "engine/reference/ReferenceSpringEngine.h"
#include "tests/engine/support/ScriptRandom.h"
#include "tests/engine/support/StateComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One run of the suite: the rate both engines start at, the seed for every random choice in the
// run, and how many blocks it lasts.
struct Script {
    float sampleRate;
    std::uint64_t seed;
    int blocks;
    bool wild;  // values outside 0..1, non-finite input, odd rates
};

// Each test pairs one engine path with one script; the Combine at the end builds every pairing,
// and paths this processor lacks are skipped.
class EngineEquivalence : public testing::TestWithParam<std::tuple<EnginePath, Script>> {};

// In a wild script a draw sometimes returns one of the odd values in the table. Otherwise an exact
// 0 or 1 comes up now and then, so both ends of the range are hit, and a uniform value in 0..1 is
// returned the rest of the time.
float parameterValue(ScriptRandom& random, bool wild) {
    if (wild && random.chance(15)) {
        static const float kOdd[] = {-0.5f,
                                     1.5f,
                                     1.575f,
                                     2.5f,
                                     -3.0f,
                                     1e30f,
                                     -1e30f,
                                     3e38f,
                                     std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity()};
        // The count given to below matches the ten table entries.
        return kOdd[random.below(10)];
    }
    if (random.chance(10))
        return random.chance(50) ? 0.0f : 1.0f;
    return random.uniform(0.0f, 1.0f);
}

// The kind is drawn once per block: 0 is white noise, 1 is rare clicks in silence, 2 is a quiet
// sine, and 3 leaves v at 0 for pure silence. Only the first frames entries are written, and only
// those are processed.
void fillInput(ScriptRandom& random, std::vector<float>& input, std::int32_t frames, bool wild) {
    const int kind = random.below(4);
    for (std::int32_t i = 0; i < frames; ++i) {
        float v = 0.0f;
        if (kind == 0)
            v = random.uniform(-1.0f, 1.0f);
        else if (kind == 1)
            v = random.chance(1) ? random.uniform(-1.0f, 1.0f) : 0.0f;
        else if (kind == 2)
            v = 0.25f * std::sin(0.01f * static_cast<float>(i));
        // The wild override comes after the kind, so non-finite or huge samples can land inside
        // any of the four signals.
        if (wild && random.chance(1)) {
            static const float kOdd[] = {std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(), 3e38f, -1e20f};
            v = kOdd[random.below(5)];
        }
        input[i] = v;
    }
}

std::int32_t blockSize(ScriptRandom& random) {
    // Log-uniform from 1 to 4096, so tiny and large blocks both occur.
    const int octave = random.below(13);
    // For example, octave 0 gives 1 + below(1), a block of one frame, and octave 12 reaches the
    // full 4096 the buffers hold.
    return 1 + random.below(1 << octave);
}

TEST_P(EngineEquivalence, MatchesReferenceOutputAndState) {
    const auto [path, script] = GetParam();
    if (!isAvailable(path))
        GTEST_SKIP() << pathName(path) << " path not available on this processor";
    ScriptRandom random(script.seed);
    // The ASSERT guards against a silent fallback, which would compare a different path under this
    // path's name.
    auto shipped = std::make_unique<SpringEngine>(path);
    ASSERT_EQ(shipped->path(), path);
    auto reference = std::make_unique<ReferenceSpringEngine>();
    std::int32_t draw = random.below(32768);
    resumeWithDefaults(*shipped, script.sampleRate, draw);
    resumeWithDefaults(*reference, script.sampleRate, draw);

    std::vector<float> input(4096), expected(4096), actual(4096);
    EngineState expectedState, actualState;
    int strandings = 0;  // tension changes that left a position past its loop
    for (int block = 0; block < script.blocks; ++block) {
        // Parameter changes between blocks, sometimes several to the same
        // parameter (SpringTension and Kick batches matter most).
        const int changes = random.chance(50) ? 0 : random.below(6);
        for (int c = 0; c < changes; ++c) {
            // The plain draw reaches kNumParams, one past the last parameter, so an index outside
            // the table also goes to both engines.
            const std::int32_t index =
                random.chance(30) ? (random.chance(50) ? kSpringTension : kKick) : random.below(kNumParams + 1);
            const float value = parameterValue(random, script.wild);
            shipped->setParameter(index, value);
            reference->setParameter(index, value);
            // The reference state read just after a tension change shows which units now have a
            // position at or past the shortened loop. The count must exceed ten by the end, or the
            // scripts never reached that case.
            if (index == kSpringTension) {
                reference->exportState(expectedState);
                for (const EngineState::Unit& unit : expectedState.delayUnits)
                    strandings += unit.position >= unit.activeLength && unit.activeLength > 0;
            }
        }
        if (random.chance(2)) {
            static const float kRates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f,
                                           300.0f,   -1.0f,    0.0f,     std::numeric_limits<float>::quiet_NaN()};
            const float rate = script.wild ? kRates[random.below(8)] : script.sampleRate;
            draw = random.below(32768);
            // Wild scripts resume at odd rates, including 300, -1, 0 and NaN; the two engines must
            // agree on whether the resume succeeds.
            ASSERT_EQ(shipped->resume(rate, draw), reference->resume(rate, draw));
            // After a resume every parameter is set again, mostly to its default.
            for (std::int32_t index = 0; index < kNumParams; ++index) {
                const float value = random.chance(80) ? kDefaultParameters[index] : parameterValue(random, script.wild);
                shipped->setParameter(index, value);
                reference->setParameter(index, value);
            }
        }

        const std::int32_t frames = blockSize(random);
        fillInput(random, input, frames, script.wild);
        reference->process(input.data(), expected.data(), frames);
        // Half the blocks run in place and half from a separate buffer. In the in-place case,
        // actual is refilled from input first because processing overwrites it.
        if (random.chance(50)) {
            actual.assign(input.begin(), input.end());
            shipped->process(actual.data(), actual.data(), frames);
        } else {
            shipped->process(input.data(), actual.data(), frames);
        }
        for (std::int32_t i = 0; i < frames; ++i) {
            // Bits are compared, so -0 against +0 or two different NaNs fail, and every output
            // must also be finite.
            ASSERT_EQ(bitsOf(expected[i]), bitsOf(actual[i])) << "block " << block << " sample " << i << " of "
                                                              << frames << ": " << expected[i] << " vs " << actual[i];
            ASSERT_TRUE(std::isfinite(actual[i]));
        }
        reference->exportState(expectedState);
        shipped->exportState(actualState);
        ASSERT_TRUE(sameState(expectedState, actualState)) << "after block " << block;
    }
    EXPECT_GT(strandings, 10);
}

// Names join path, Wild or InRange, rate and seed, as in a path name followed by
// InRangeAt44100Seed1; the seeds differ, so every name is unique.
std::string scriptName(const testing::TestParamInfo<std::tuple<EnginePath, Script>>& info) {
    const EnginePath path = std::get<0>(info.param);
    const Script script = std::get<1>(info.param);
    return std::string(pathName(path)) + (script.wild ? "Wild" : "InRange") + "At" +
           std::to_string(static_cast<int>(script.sampleRate)) + "Seed" + std::to_string(script.seed);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, EngineEquivalence,
    testing::Combine(testing::ValuesIn(kEnginePaths),
                     testing::Values(Script{44100.0f, 1, 1500, false}, Script{48000.0f, 2, 1500, false},
                                     Script{96000.0f, 3, 1000, false}, Script{44100.0f, 4, 1500, true},
                                     Script{48000.0f, 5, 1500, true}, Script{96000.0f, 6, 1000, true})),
    scriptName);

}  // namespace
