// Playing the recorded knock into the tank.
#include "engine/KickImpulse.h"
#include "engine/SpringEngine.h"
#include "engine/SpringTank.h"
#include "engine/reference/EngineScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The expected first value interpolates two adjacent float entries in double and rounds to float
// once. The comparison is exact, so another order or precision fails.
TEST(KickPlayback, FirstValueIsInterpolatedAtOneStep) {
    SpringTank tank;
    ASSERT_TRUE(tank.build(44100.0f, 0));
    tank.applyParameter(9, 1.0f);
    const float expected = static_cast<float>(0.362811803817749 * (double(0.00484437309f) - double(0.00310642598f)) +
                                              double(0.00310642598f));
    EXPECT_EQ(tank.kickContribution(), double(expected));
}

struct EndCase {
    float sampleRate;
    int lastSample;  // the output sample at which the position passes the end
};

class KickEnd : public testing::TestWithParam<EndCase> {};

TEST_P(KickEnd, PlaybackEndsAtTheSameTimeAtEveryRate) {
    const EndCase c = GetParam();
    auto engine = std::make_unique<SpringEngine>();
    ASSERT_TRUE(resumeWithDefaults(*engine, c.sampleRate, 0));
    engine->setParameter(kKick, 1.0f);
    // lastSample - 1 frames leave the position short of the end, and the one frame after must pass
    // it.
    std::vector<float> silence(c.lastSample - 1, 0.0f);
    engine->process(silence.data(), silence.data(), c.lastSample - 1);
    EngineState s;
    engine->exportState(s);
    EXPECT_LT(s.kickPosition, float(kKickImpulseLength));
    float sample = 0.0f;
    engine->process(&sample, &sample, 1);
    engine->exportState(s);
    EXPECT_GE(s.kickPosition, float(kKickImpulseLength));
    const float end = s.kickPosition;
    // The silence vector holds over fifteen thousand entries, so 1000 frames stay inside it.
    engine->process(silence.data(), silence.data(), 1000);
    engine->exportState(s);
    EXPECT_EQ(s.kickPosition, end);  // held after the end: no looping
}

INSTANTIATE_TEST_SUITE_P(Rates, KickEnd, testing::Values(EndCase{44100.0f, 15886}, EndCase{48000.0f, 17288}));

// 5762.5 must fall half way between the last entry and the first position past the end, which
// reads 0, as does any position beyond, even 1e30.
TEST(KickPlayback, TheLastStepsReadZeroPastTheEnd) {
    const float last = KickImpulse[kKickImpulseLength - 1];
    EXPECT_EQ(SpringTank::kickValueAt(5762.5f), static_cast<float>(0.5 * (0.0 - double(last)) + double(last)));
    EXPECT_EQ(SpringTank::kickValueAt(5763.0f), 0.0f);
    EXPECT_EQ(SpringTank::kickValueAt(1e30f), 0.0f);
}

// After 101 steps a new nonzero kick restarts at the first value, so 0.5 gives exactly half of
// first. A value of 0 stops playback and puts the position back to 0.
TEST(KickPlayback, SettingKickRestartsOrStops) {
    SpringTank tank;
    ASSERT_TRUE(tank.build(44100.0f, 0));
    tank.applyParameter(9, 1.0f);
    const double first = tank.kickContribution();
    for (int i = 0; i < 100; ++i)
        tank.kickContribution();
    tank.applyParameter(9, 0.5f);
    EXPECT_EQ(tank.kickContribution(), 0.5 * first);
    tank.applyParameter(9, 0.0f);
    EXPECT_EQ(tank.kickContribution(), 0.0);
    EXPECT_EQ(tank.kickPosition, 0.0f);
}

// Sets between blocks only take effect when the next block starts, so 0.2 followed by 0.7 must
// leave no trace of 0.2. Both engines restart once at 0.7 and give the same samples.
TEST(KickPlayback, TwoSetsBetweenBlocksAreOneRestartWithTheLastValue) {
    auto once = std::make_unique<SpringEngine>();
    auto twice = std::make_unique<SpringEngine>();
    ASSERT_TRUE(resumeWithDefaults(*once, 44100.0f, 3));
    ASSERT_TRUE(resumeWithDefaults(*twice, 44100.0f, 3));
    std::vector<float> a(3000, 0.0f), b(3000, 0.0f);
    once->setParameter(kKick, 1.0f);
    twice->setParameter(kKick, 1.0f);
    once->process(a.data(), a.data(), 1000);
    twice->process(b.data(), b.data(), 1000);
    once->setParameter(kKick, 0.7f);
    twice->setParameter(kKick, 0.2f);
    twice->setParameter(kKick, 0.7f);
    once->process(a.data(), a.data(), 3000);
    twice->process(b.data(), b.data(), 3000);
    EXPECT_EQ(a, b);
    EngineState s;
    twice->exportState(s);
    EXPECT_EQ(s.kickGain, 0.7f);
}

}  // namespace
