// The audio path allocates nothing: every operator new of this test binary
// is counted, and processing and parameter changes must not add to the count.
#include "engine/SpringEngine.h"
#include "engine/reference/EngineScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/CountedAllocations.h"

namespace {

// Resume must make exactly sixteen allocations. Their bytes must equal the sum of every unit's
// allocatedLength times sizeof(float), so each allocation is one float buffer per delay unit. At
// 48000 Hz and draw 0 the sizing table's lengths sum to 52121 samples, which is 208484 bytes.
TEST(ProcessAllocation, TheEngineIsItsSixteenBuffersAndLittleElse) {
    auto engine = std::make_unique<SpringEngine>();
    EXPECT_LT(sizeof(SpringEngine), 2048u);
    // Counting starts after construction, so only what resume allocates is measured.
    const long before = countedAllocations();
    const long long bytesBefore = countedAllocationBytes();
    ASSERT_TRUE(engine->resume(48000.0f, 0));
    EXPECT_EQ(countedAllocations() - before, 16);
    const long long bytes = countedAllocationBytes() - bytesBefore;
    EngineState state;
    engine->exportState(state);
    long long samples = 0;
    for (const EngineState::Unit& unit : state.delayUnits)
        samples += unit.allocatedLength;
    EXPECT_EQ(bytes, samples * static_cast<long long>(sizeof(float)));
}

TEST(ProcessAllocation, ProcessingAndParameterChangesAllocateNothing) {
    // Each path that isAvailable accepts is driven through the same loop, and the others are
    // skipped.
    for (const EnginePath path : kEnginePaths) {
        if (!isAvailable(path))
            continue;
        auto engine = std::make_unique<SpringEngine>(path);
        ASSERT_TRUE(resumeWithDefaults(*engine, 48000.0f, 123));
        std::vector<float> in(4096), out(4096);
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<float>(static_cast<int>(i * 7919 % 200) - 100) / 100.0f;

        // The baseline is taken after setup, so resume and the vectors are not counted.
        const long before = countedAllocations();
        for (int block = 0; block < 200; ++block) {
            const std::int32_t index = block % 10;
            engine->setParameter(index, static_cast<float>(block % 7) / 6.0f);
            engine->setParameter(kSpringTension, static_cast<float>(block % 3) / 2.0f);
            engine->setParameter(kKick, 1.0f);
            // Frame counts stay within 1..4096, the buffer size; block 1 gives 998. Odd blocks
            // write to out, and even ones process in place.
            const std::int32_t frames = 1 + (block * 997) % 4096;
            engine->process(in.data(), block % 2 ? out.data() : in.data(), frames);
        }
        EXPECT_EQ(countedAllocations() - before, 0) << pathName(path);
    }
}

TEST(ProcessAllocation, RestingAndWakingAllocateNothing) {
    auto engine = std::make_unique<SpringEngine>();
    ASSERT_TRUE(resumeWithDefaults(*engine, 44100.0f, 77));
    engine->setParameter(kSpringTension, 1.0f);  // the shortest loops rest soonest
    std::vector<float> sound(512), silence(512, 0.0f), out(512);
    for (std::size_t i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<float>(static_cast<int>(i * 7919 % 200) - 100) / 400.0f;

    const long before = countedAllocations();
    for (int round = 0; round < 3; ++round) {
        engine->process(sound.data(), out.data(), 512);
        int blocks = 0;
        // The cap is 44100 * 30 / 512 = 2583 in integer division, about thirty seconds of silence,
        // after which the assertion below fails.
        while (!engine->resting() && ++blocks < 44100 * 30 / 512)
            engine->process(silence.data(), out.data(), 512);
        ASSERT_TRUE(engine->resting()) << "round " << round;
        // One more silent block runs while resting, so the wake in the next round starts from a
        // resting engine.
        engine->process(silence.data(), out.data(), 512);
        // Woken by a parameter in one round, by sound in the others.
        if (round == 1)
            engine->setParameter(kOutputMix, 0.6f);
    }
    EXPECT_EQ(countedAllocations() - before, 0);
}

}  // namespace
