// The baseline kernel: SSE2, which every x86-64 processor and the i686
// builds' target have.
#include "engine/Sse2Lanes.h"
#include "engine/TankKernel.h"
#include "engine/TankLoop.h"

void runTankSse2(SpringTank& tank, const TankChunk& chunk) {
    TankLoop<Sse2Lanes, Sse2Lanes> loop(tank);
    loop.run(chunk);
}
