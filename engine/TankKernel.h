#pragma once
// The tank's sample loop (TankLoop) is built once per path: portable C++ on
// every target, SSE2 as the baseline on x86 and AVX2 for x86 processors that
// have it, each in its own translation unit compiled for its instruction
// set. All paths give the same bits. An engine picks its path once, when it
// is created.
//
// The engine runs the per-sample stages that need no tank state (input
// scaling, kick, clip and mix) in passes over chunks of a block and hands
// each chunk to the kernel for the sample loop.
#include "engine/SpringTank.h"

#include <cstdint>

enum class EnginePath { kPortable, kBaseline, kAvx2 };

struct TankChunk {
    static constexpr std::int32_t kMaxFrames = 256;

    // Per sample: the scaled input that enters the input high-pass, the kick
    // contribution, and (written by the kernel) the output low-pass.
    const float* highPassIn;
    const double* kick;
    float* lowPassOut;
    std::int32_t frames;
};

using TankKernel = void (*)(SpringTank& tank, const TankChunk& chunk);

// AVX2 where the processor and the system support it, else the baseline on
// x86, else portable.
EnginePath bestEnginePath();
bool isAvailable(EnginePath path);
// The kernel of a path; the best available one for a path that is not.
TankKernel tankKernel(EnginePath path);

void runTankPortable(SpringTank& tank, const TankChunk& chunk);
#if defined(__x86_64__) || defined(__i386__)
#define QUORL_ENGINE_X86 1
void runTankSse2(SpringTank& tank, const TankChunk& chunk);
void runTankAvx2(SpringTank& tank, const TankChunk& chunk);
#endif
