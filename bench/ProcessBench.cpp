// processReplacing cost of the shipped engine on each of its paths and of
// the straightforward reference model, in the same run: blocks of 512 at the
// default parameters and at SpringTension 1 (shortest loops, so the shortest
// sub-blocks). Paths the processor lacks are skipped. Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=N to
// spread machine load evenly over the variants.
//
// Then the tank at rest (TankRest), on the best path: Resting, a tank that
// has come to rest answering silence; and Poked, the worst case for the
// attempts to settle: a tank at rest that gets one tiny sample each time it
// has settled, so that it runs busy in between and every attempt, made as
// soon as the silence allows, reads every line to the end.
#include "engine/SpringEngine.h"
#include "engine/reference/EngineScript.h"
#include "engine/reference/ReferenceSpringEngine.h"
#include "bench/NoiseBurst.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kBlock = 512;

// An engine at the benchmark's rate and tension, or none (and the case
// skipped) on a path this processor lacks.
template <typename Engine, typename... Path>
std::unique_ptr<Engine> engineFor(benchmark::State& state, Path... path) {
    if ((!isAvailable(path) || ...)) {
        state.SkipWithError("path not available on this processor");
        return nullptr;
    }
    auto engine = std::make_unique<Engine>(path...);
    resumeWithDefaults(*engine, static_cast<float>(state.range(0)), 12345);
    engine->setParameter(kSpringTension, state.range(1) == 0 ? 0.5f : 1.0f);
    return engine;
}

void reportPerSample(benchmark::State& state) {
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Engine, typename... Path>
void processBlocks(benchmark::State& state, Path... path) {
    const auto engine = engineFor<Engine>(state, path...);
    if (!engine)
        return;
    const std::vector<float> input = noiseBurst(kBlock);
    std::vector<float> output(kBlock);
    // Let the tail build up before timing.
    for (int warm = 0; warm < 200; ++warm)
        engine->process(input.data(), output.data(), kBlock);

    for (auto _ : state) {
        engine->process(input.data(), output.data(), kBlock);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}

// A burst, then silence until the tank rests (a few seconds to a minute of
// sound); false if it never does within two minutes.
bool bringToRest(SpringEngine& engine, float sampleRate) {
    const std::vector<float> input = noiseBurst(kBlock);
    std::vector<float> silence(kBlock, 0.0f), output(kBlock);
    engine.process(input.data(), output.data(), kBlock);
    for (double played = 0.0; !engine.resting(); played += kBlock / double(sampleRate)) {
        if (played > 120.0)
            return false;
        engine.process(silence.data(), output.data(), kBlock);
    }
    return true;
}

void resting(benchmark::State& state) {
    const auto engine = engineFor<SpringEngine>(state);
    if (!bringToRest(*engine, static_cast<float>(state.range(0)))) {
        state.SkipWithError("the tank did not come to rest");
        return;
    }
    std::vector<float> silence(kBlock, 0.0f), output(kBlock);
    for (auto _ : state) {
        engine->process(silence.data(), output.data(), kBlock);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    if (!engine->resting())
        state.SkipWithError("the tank woke");
    reportPerSample(state);
}

void poked(benchmark::State& state) {
    const auto engine = engineFor<SpringEngine>(state);
    if (!bringToRest(*engine, static_cast<float>(state.range(0)))) {
        state.SkipWithError("the tank did not come to rest");
        return;
    }
    // Far too small to move the tank, but not silence: it wakes the tank.
    std::vector<float> poke(kBlock, 0.0f), silence(kBlock, 0.0f), output(kBlock);
    poke[0] = 1e-30f;
    std::int64_t pokes = 0;
    for (auto _ : state) {
        const bool settled = engine->resting();
        pokes += settled;
        engine->process(settled ? poke.data() : silence.data(), output.data(), kBlock);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.counters["blocks_per_poke"] = static_cast<double>(state.iterations()) / static_cast<double>(pokes + 1);
    reportPerSample(state);
}

void arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"rate", "tension1"});
    for (const std::int64_t rate : {44100, 96000})
        for (const std::int64_t tension : {0, 1})
            b->Args({rate, tension});
}

void shipped(benchmark::State& state, EnginePath path) {
    processBlocks<SpringEngine>(state, path);
}

void reference(benchmark::State& state) {
    processBlocks<ReferenceSpringEngine>(state);
}

BENCHMARK_CAPTURE(shipped, Avx2, EnginePath::kAvx2)->Apply(arguments);
BENCHMARK_CAPTURE(shipped, Baseline, EnginePath::kBaseline)->Apply(arguments);
BENCHMARK_CAPTURE(shipped, Portable, EnginePath::kPortable)->Apply(arguments);
BENCHMARK(reference)->Name("Reference")->Apply(arguments);
BENCHMARK(resting)->Name("Resting")->Apply(arguments);
BENCHMARK(poked)->Name("Poked")->Apply(arguments);

}  // namespace

BENCHMARK_MAIN();
