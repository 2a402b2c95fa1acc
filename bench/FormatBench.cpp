// The cost per sample of the two formats side by side in one run: the built
// VST 2 module (processReplacing through its effect record) and the LV2
// plug-in (run through its descriptor, with the control ports read every
// block), both loaded from their files as a host loads them, blocks of 512
// at 48 kHz with the same input. Run with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=N to
// spread machine load evenly over the two.
#include <dlfcn.h>

#include <benchmark/benchmark.h>
#include <lv2/core/lv2.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/AEffect.h"
#include "lv2/Lv2Uris.h"
#include "bench/NoiseBurst.h"

namespace {

constexpr std::int32_t kBlock = 512;
constexpr double kRate = 48000.0;

template <typename Process>
void timeBlocks(benchmark::State& state, Process process) {
    for (int warm = 0; warm < 200; ++warm) {
        process();
    }
    for (auto _ : state) {
        process();
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Both are loaded from copies in a folder of their own (each writes its MIDI
// map file beside itself when it is closed), once: a benchmark runs several
// times, and a loaded binary must not be overwritten.
struct BenchFolder {
    BenchFolder() {
        char pattern[] = "/tmp/quorl-format-bench-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path = pattern;
        }
    }
    ~BenchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::string path;
};

void* load(const char* built, const char* name) {
    static const BenchFolder bench;
    if (bench.path.empty()) {
        return nullptr;
    }
    const std::string& folder = bench.path;
    const std::filesystem::path target = std::filesystem::path(folder) / name;
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (!std::filesystem::exists(target, error)) {
        std::filesystem::copy_file(built, target, error);
    }
    return dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
}

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

void vst2Module(benchmark::State& state) {
    void* module = load(QUORL_VST_MODULE, "vst/Quorl.so");
    auto entry = module != nullptr ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"))
                                   : nullptr;
    AEffect* effect = entry != nullptr ? entry(&host) : nullptr;
    if (effect == nullptr) {
        state.SkipWithError("cannot load " QUORL_VST_MODULE);
        return;
    }
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> input = noiseBurst(kBlock), output(kBlock);
    float* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    timeBlocks(state, [&] { effect->processReplacing(effect, inputs, outputs, kBlock); });
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void lv2Plugin(benchmark::State& state) {
    void* module = load(QUORL_LV2_DSP, "lv2/Quorl.so");
    auto entry =
        module != nullptr ? reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(dlsym(module, "lv2_descriptor"))
                          : nullptr;
    const LV2_Descriptor* descriptor = entry != nullptr ? entry(0) : nullptr;
    const LV2_Feature* features[] = {nullptr};
    LV2_Handle instance = descriptor != nullptr ? descriptor->instantiate(descriptor, kRate, "", features) : nullptr;
    if (instance == nullptr) {
        state.SkipWithError("cannot load " QUORL_LV2_DSP);
        return;
    }
    std::vector<float> input = noiseBurst(kBlock), output(kBlock);
    std::array<float, kNumParams> controls{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f};
    descriptor->connect_port(instance, lv2ports::kAudioIn, input.data());
    descriptor->connect_port(instance, lv2ports::kAudioOut, output.data());
    for (std::uint32_t i = 0; i < kNumParams; ++i) {
        descriptor->connect_port(instance, lv2ports::kFirstControl + i, &controls[i]);
    }
    descriptor->activate(instance);
    timeBlocks(state, [&] { descriptor->run(instance, kBlock); });
    descriptor->deactivate(instance);
    descriptor->cleanup(instance);
}

BENCHMARK(vst2Module)->Name("Vst2Module");
BENCHMARK(lv2Plugin)->Name("Lv2Plugin");

}  // namespace

BENCHMARK_MAIN();
