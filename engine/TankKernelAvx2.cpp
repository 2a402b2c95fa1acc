// The AVX2 kernel, compiled with -mavx2 (without FMA). Called only where
// isAvailable(EnginePath::kAvx2) holds; everything it uses that is compiled
// here is either local to this file or always inlined.
#include "engine/Avx2Lanes.h"
#include "engine/Sse2Lanes.h"
#include "engine/TankKernel.h"
#include "engine/TankLoop.h"

void runTankAvx2(SpringTank& tank, const TankChunk& chunk) {
    TankLoop<Avx2Lanes, Sse2Lanes> loop(tank);
    loop.run(chunk);
}
