// Which path an engine runs: the best the processor has unless told.
#include "engine/SpringEngine.h"
#include "engine/reference/EngineScript.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// On x86 the baseline path must exist and AVX2 is preferred when present; elsewhere only the
// portable path counts as best, and a default engine must pick that best.
TEST(EnginePath, ANewEngineRunsTheBestAvailablePath) {
    EXPECT_TRUE(isAvailable(EnginePath::kPortable));
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_TRUE(isAvailable(EnginePath::kBaseline));
    EXPECT_EQ(bestEnginePath(), isAvailable(EnginePath::kAvx2) ? EnginePath::kAvx2 : EnginePath::kBaseline);
#else
    EXPECT_EQ(bestEnginePath(), EnginePath::kPortable);
#endif
    EXPECT_EQ(std::make_unique<SpringEngine>()->path(), bestEnginePath());
}

// An available path is kept as asked; any other gives the best one.
TEST(EnginePath, AnUnavailablePathFallsBackToTheBest) {
    for (const EnginePath path : kEnginePaths)
        EXPECT_EQ(std::make_unique<SpringEngine>(path)->path(), isAvailable(path) ? path : bestEnginePath())
            << pathName(path);
}

}  // namespace
