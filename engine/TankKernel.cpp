/*
 * Picks, per EnginePath, the function that runs the tank's sample loop. Availability depends on
 * the build, since the SSE2 and AVX2 paths exist only under QUORL_ENGINE_X86, and for AVX2 on the
 * processor too. The preferred order is AVX2, then SSE2, then portable.
 */
#include "engine/TankKernel.h"

#include "engine/PortableLanes.h"
#include "engine/TankLoop.h"

void runTankPortable(SpringTank& tank, const TankChunk& chunk) {
    // One double per lane, and pairs of two, stand in for the SSE2 types.
    TankLoop<PortableLanes<1>, PortableLanes<2>> loop(tank);
    loop.run(chunk);
}

bool isAvailable(EnginePath path) {
    switch (path) {
        case EnginePath::kPortable:
            return true;
#ifdef QUORL_ENGINE_X86
        case EnginePath::kBaseline:
            return true;
        case EnginePath::kAvx2:
            // Initialises the processor data that __builtin_cpu_supports reads.
            __builtin_cpu_init();
            // Also checks that the system saves the AVX registers.
            return __builtin_cpu_supports("avx2");
#endif
        default:
            return false;
    }
}

EnginePath bestEnginePath() {
    for (const EnginePath path : {EnginePath::kAvx2, EnginePath::kBaseline})
        if (isAvailable(path))
            return path;
    return EnginePath::kPortable;
}

TankKernel tankKernel(EnginePath path) {
    // For example, kAvx2 asked for on a processor without it falls back to kBaseline.
    if (!isAvailable(path))
        path = bestEnginePath();
    switch (path) {
#ifdef QUORL_ENGINE_X86
        case EnginePath::kBaseline:
            return runTankSse2;
        case EnginePath::kAvx2:
            return runTankAvx2;
#endif
        default:
            return runTankPortable;
    }
}
