#include "engine/SpringTank.h"
#include "engine/reference/ReferenceSpringEngine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(ScaledClip, ClipsAndZeroesTinyValues) {
    EXPECT_EQ(SpringTank::scaledClip(5.0f), 0.5f);
    EXPECT_EQ(SpringTank::scaledClip(-30.0f), -1.0f);
    EXPECT_EQ(SpringTank::scaledClip(30.0f), 1.0f);
    // |z| up to 2^-25 becomes exactly 0.
    EXPECT_EQ(SpringTank::scaledClip(5e-8f), 0.0f);
    EXPECT_EQ(SpringTank::scaledClip(-2.9e-7f), 0.0f);
}

TEST(ScaledClip, StaysWithinFullScaleWhereTheRoundingsNoLongerCancel) {
    // Around 2^24 the single-precision steps alone would give up to 2.
    for (float o = 1.5e8f; o < 7e8f; o += 997.0f) {
        const float c = SpringTank::scaledClip(o);
        ASSERT_LE(std::fabs(c), 1.0f) << o;
        ASSERT_LE(std::fabs(SpringTank::scaledClip(-o)), 1.0f) << o;
    }
    EXPECT_TRUE(std::isnan(SpringTank::scaledClip(std::numeric_limits<float>::infinity())));
}

// Checked in float, the clip must give the bits of the double-precision form
// for every float there is: all of them in the optimized 64-bit build (about
// ten seconds), every 251st in the sanitizer, debug and 32-bit builds (the
// 32-bit one runs in an emulator), whose float arithmetic is the same SSE2.
TEST(ScaledClip, FloatFormMatchesTheDoubleFormForEveryInput) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG) || !defined(__x86_64__)
    constexpr std::uint64_t kStride = 251;
#else
    constexpr std::uint64_t kStride = 1;
#endif
    std::uint64_t mismatches = 0;
    std::uint32_t first = 0;
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += kStride) {
        const float o = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        const float shipped = SpringTank::scaledClip(o);
        const float reference = ReferenceSpringEngine::scaledClip(o);
        // NaN payloads may differ; the mix turns any NaN into silence.
        const bool same = std::isnan(shipped) ? std::isnan(reference)
                                              : std::bit_cast<std::uint32_t>(shipped) ==
                                                    std::bit_cast<std::uint32_t>(reference);
        if (!same && mismatches++ == 0)
            first = static_cast<std::uint32_t>(bits);
    }
    EXPECT_EQ(mismatches, 0u) << "first at bits 0x" << std::hex << first;
}

}  // namespace
