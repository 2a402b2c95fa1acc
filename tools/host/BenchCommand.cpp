/*
 * Times how fast one or more modules process audio. Each path given becomes a contender that is
 * loaded, configured at 44.1 kHz with 512-frame blocks, filled with noise and warmed up. The
 * contenders then take turns of kBlocksPerTurn blocks each until the requested seconds of audio
 * are covered. Each contender adds up wall time only while its own blocks run. The report gives
 * nanoseconds per frame and the multiple of real time for each module.
 */
#include "tools/host/ChannelBuffers.h"
#include "tools/host/CommandSupport.h"
#include "tools/host/Commands.h"
#include "tools/host/CrashGuard.h"
#include "tools/host/TextParse.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
// Modules take turns in slices of this many blocks, so that both see the
// same machine load over the run.
constexpr int kBlocksPerTurn = 86;

struct Contender {
    std::string path;
    std::unique_ptr<ModuleLoader> loader;
    std::unique_ptr<PluginInstance> plugin;
    std::unique_ptr<ChannelBuffers> buffers;
    double seconds = 0.0;
    long frames = 0;
};

}  // namespace

int runBench(const Arguments& args) {
    double seconds = 10.0;
    std::vector<Contender> contenders;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--seconds" && i + 1 < args.size()) {
            if (!parseDouble(args[++i], seconds) || seconds <= 0.0 || seconds > 36000.0)
                return reportUsageError("--seconds needs a number of seconds above 0");
        } else if (args[i].rfind("--", 0) == 0) {
            return reportOptionError("bench", args[i], {"--seconds"});
        } else {
            // Each module gets its own loader, kept alive in the contender for as long as its
            // plugin is used.
            contenders.push_back(Contender{args[i], std::make_unique<ModuleLoader>(), nullptr, nullptr});
        }
    }
    if (contenders.empty())
        return reportUsage("bench");

    setCrashStep("bench setup");
    std::uint32_t seed = 1;
    for (Contender& c : contenders) {
        c.plugin = loadAndCreate(*c.loader, c.path);
        // loadAndCreate has already printed the reason, so only the failure status is returned.
        if (c.plugin == nullptr)
            return 1;
        if (c.plugin->effect()->processReplacing == nullptr)
            return reportError("'" + c.path + "' has no processReplacing entry");
        c.plugin->configure(kRate, kBlock);
        c.plugin->resume();
        c.buffers = std::make_unique<ChannelBuffers>(c.plugin->numInputs(), c.plugin->numOutputs(), kBlock);
        c.buffers->fillNoise(seed, 0.5f);
        // Warm caches and any lazy set-up before timing.
        for (int i = 0; i < 16; ++i)
            c.plugin->process(c.buffers->inputs(), c.buffers->outputs(), kBlock);
    }

    setCrashStep("bench");
    const long totalFrames = static_cast<long>(seconds * kRate);
    // Rounds up to whole turns: 10 s is 441000 frames, and 10 turns of 44032 frames fall short, so
    // 11 turns run, giving 484352 frames. Every contender runs the same number of turns, so the
    // first contender's frame count stands for all of them.
    for (long done = 0; done < totalFrames; done += static_cast<long>(kBlocksPerTurn) * kBlock) {
        for (Contender& c : contenders) {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kBlocksPerTurn; ++i)
                c.plugin->process(c.buffers->inputs(), c.buffers->outputs(), kBlock);
            c.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            c.frames += static_cast<long>(kBlocksPerTurn) * kBlock;
        }
    }

    std::printf("blocks of %d at %.1f kHz, %.1f s of audio per module\n", kBlock, kRate / 1000.0,
                static_cast<double>(contenders.front().frames) / kRate);
    std::printf("%12s %14s  %s\n", "ns/frame", "x real time", "module (\"effect name\", in x out)");
    for (const Contender& c : contenders) {
        // One frame of real time at 44.1 kHz lasts about 22675.7 ns, so a module that needs 50 ns
        // per frame runs about 453.5 times faster than real time.
        const double ns = c.seconds * 1.0e9 / static_cast<double>(c.frames);
        std::printf("%12.1f %14.1f  %s (\"%s\", %d x %d)\n", ns, 1.0e9 / kRate / ns, c.path.c_str(),
                    c.plugin->effectName().c_str(), c.plugin->numInputs(), c.plugin->numOutputs());
    }
    return 0;
}
