/*
 * Renders an audio file, or the demo input, through a plug-in, writes the result, and prints
 * timing and CPU figures. Options go into RenderOptions; parameter names are resolved on the first
 * instance, and scheduled changes are turned into frame positions sorted by time. Four chunk slots
 * circulate through three SlotQueues: free to the reader thread, read slots to the processing loop
 * on the calling thread, write slots to the writer thread, and back to free. The loop cuts each
 * chunk into blocks at change frames, calls every lane's process, and adds silent tail frames
 * after the input ends.
 */
#include "tools/host/CommandSupport.h"
#include "tools/host/Commands.h"
#include "tools/host/CrashGuard.h"
#include "tools/host/ParameterSchedule.h"
#include "tools/host/ProgressBar.h"
#include "tools/host/RenderInput.h"
#include "tools/host/RenderOutput.h"
#include "tools/host/SlotQueue.h"
#include "tools/host/TextParse.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// CPU seconds, which stay meaningful when other programs compete for the cores.
double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // The return value of clock_gettime is not checked, so a failed call leaves the zeroed
    // timespec and gives 0.
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1.0e-9;
}

// Upper limit accepted for --block.
constexpr int kMaxBlock = 65536;
// Target chunk length. The real chunk is the largest multiple of the block that does not exceed
// this, or exactly one block when the block is longer.
constexpr std::int64_t kIoChunk = 16384;
// Number of chunk buffers; it limits how far reading runs ahead of processing and how far writing
// lags behind.
constexpr int kChunkSlots = 4;

// Set by the handler installed just before the processing loop; the loop checks it only at the
// start of each chunk.
std::atomic<bool> interrupted{false};
extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

struct RenderOptions {
    std::string module;
    std::string input;  // empty with --demo
    std::string output;
    bool demo = false;
    int block = 512;
    double tailSeconds = 0.0;
    std::vector<ParameterSetting> settings;
    // Kept in command-line order here; they are sorted by frame only after their names are
    // resolved.
    std::vector<ScheduledChange> changes;
};

// 0, or the exit status of the mistake it reported.
int parseOptions(const Arguments& args, RenderOptions& options) {
    std::vector<std::string> positional;
    std::string error;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that needs a value but comes last falls through to the "--" branch and is
        // reported as an unknown option.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--block" && hasValue) {
            // ++i consumes the value, and both 0 and 65537 are rejected.
            if (!parseInt(args[++i], options.block) || options.block < 1 || options.block > kMaxBlock)
                return reportUsageError("--block needs a whole number from 1 to " + std::to_string(kMaxBlock));
        } else if (arg == "--tail" && hasValue) {
            if (!parseDouble(args[++i], options.tailSeconds) || options.tailSeconds < 0.0 ||
                options.tailSeconds > 3600.0)
                return reportUsageError("--tail needs a number of seconds from 0 to 3600");
        } else if (arg == "--set" && hasValue) {
            ParameterSetting setting;
            if (!parseSetting(args[++i], setting, error))
                return reportUsageError(error);
            options.settings.push_back(setting);
        } else if (arg == "--at" && hasValue) {
            ScheduledChange change;
            if (!parseScheduledChange(args[++i], change, error))
                return reportUsageError(error);
            options.changes.push_back(change);
        } else if (arg.rfind("--", 0) == 0) {
            return reportOptionError("render", arg, {"--block", "--tail", "--set", "--at"});
        } else {
            positional.push_back(arg);
        }
    }
    // With --demo the positionals are module and output; without it they are module, input and
    // output. The output is always the last one.
    if (positional.size() != (options.demo ? 2u : 3u))
        return reportUsage("render");
    options.module = positional[0];
    options.input = options.demo ? "" : positional[1];
    options.output = positional.back();
    return 0;
}

// One instance with the file channels it reads and writes (-1: none).
struct Lane {
    std::unique_ptr<PluginInstance> plugin;
    std::vector<int> inputChannel;
    std::vector<int> outputChannel;
    // One chunk-long scratch buffer for each output that has no file channel, so process always
    // gets a writable pointer; whatever is written there is discarded. They are stored in output
    // order, which the dropped++ walk in the loop relies on.
    std::vector<std::vector<float>> droppedOutputs;
    // Refilled before every block and sized to at least one, so data() points somewhere valid even
    // when a module has no inputs or no outputs.
    std::vector<float*> inputs;
    std::vector<float*> outputs;
};

// A chunk of interleaved frames on its way from the reader to the writer.
struct Chunk {
    std::vector<float> interleaved;
    // One vector per file channel, each chunk frames long; frames counts only the valid entries,
    // and the processing loop later raises it by the tail it adds.
    std::vector<std::vector<float>> in;  // per channel
    std::vector<std::vector<float>> out;
    std::int64_t frames = 0;
    bool last = false;  // the input ended within this chunk
};

// A change resolved to a frame and, for parameters, an index.
struct TimedChange {
    std::int64_t frame;
    ScheduledChange change;
    // -1 for a control change.
    int parameter;
};

}  // namespace

// Returns a parse or usage status, 1 when the module cannot be created, the status of any reported
// error, or 0 after a committed render.
int runRender(const Arguments& args) {
    RenderOptions options;
    if (const int status = parseOptions(args, options); status != 0)
        return status;
    std::string error;

    const auto setupStart = Clock::now();
    RenderInput input;
    if (options.demo)
        input.openDemo();
    else if (!input.openFile(options.input, error))
        return reportError(error);
    const int channels = input.channels();

    // A module with fewer inputs than the file has channels runs once per
    // channel; each instance then draws its own randomness, as in a host.
    ModuleLoader loader;
    std::vector<Lane> lanes;
    lanes.emplace_back();
    lanes[0].plugin = loadAndCreate(loader, options.module);
    if (lanes[0].plugin == nullptr)
        return 1;
    if (lanes[0].plugin->effect()->processReplacing == nullptr)
        return reportError("'" + options.module + "' has no processReplacing entry");
    // Instances run per channel only when the file has several channels and the first instance
    // takes fewer inputs than that. A mono-input module on a stereo file gives two lanes, while a
    // two-input module on a stereo file gives one.
    const bool perChannel = channels > 1 && lanes[0].plugin->numInputs() < channels;
    const int laneCount = perChannel ? channels : 1;
    for (int l = 1; l < laneCount; ++l) {
        lanes.emplace_back();
        // The extra instances are created from the loader that already holds the module; the path
        // is not loaded again.
        lanes.back().plugin = PluginInstance::create(loader, error);
        if (lanes.back().plugin == nullptr)
            return reportError(error);
    }
    // Examples: block 512 gives 16384 / 512 * 512 = 16384 frames; block 1000 gives 16 * 1000 =
    // 16000; block 20000 gives max(16384, 20000) = 20000.
    const std::int64_t chunk = (std::max<std::int64_t>(kIoChunk, options.block) / options.block) * options.block;
    for (int l = 0; l < laneCount; ++l) {
        Lane& lane = lanes[static_cast<std::size_t>(l)];
        const int ins = std::max(lane.plugin->numInputs(), 0);
        const int outs = std::max(lane.plugin->numOutputs(), 0);
        for (int i = 0; i < ins; ++i)
            lane.inputChannel.push_back(perChannel ? (i == 0 ? l : -1) : (i < channels ? i : -1));
        for (int o = 0; o < outs; ++o) {
            lane.outputChannel.push_back(perChannel ? (o == 0 ? l : -1) : (o < channels ? o : -1));
            if (lane.outputChannel.back() < 0)
                lane.droppedOutputs.emplace_back(static_cast<std::size_t>(chunk));
        }
        lane.inputs.resize(static_cast<std::size_t>(std::max(ins, 1)));
        lane.outputs.resize(static_cast<std::size_t>(std::max(outs, 1)));
        // Every lane is configured with the file's rate and the block size, then resumed, before
        // any process call.
        lane.plugin->configure(input.sampleRate(), options.block);
        lane.plugin->resume();
    }

    // Names are checked before any output exists.
    const PluginInstance& first = *lanes[0].plugin;
    std::vector<std::pair<int, float>> settings;
    for (const ParameterSetting& setting : options.settings) {
        // Indices found on the first instance are applied to every lane, and an unknown name stops
        // the run before the output file is opened.
        const int index = first.findParameter(setting.name);
        if (index < 0)
            return reportUsageError("unknown parameter '" + setting.name + "' in --set");
        settings.emplace_back(index, setting.value);
    }
    std::vector<TimedChange> timed;
    for (const ScheduledChange& change : options.changes) {
        const int index = change.isControlChange ? -1 : first.findParameter(change.name);
        if (!change.isControlChange && index < 0)
            return reportUsageError("unknown parameter '" + change.name + "' in --at");
        // Seconds become a frame by rounding at the file's rate; for example, 1.5 s at 48000 Hz is
        // frame 72000.
        timed.push_back({std::llround(change.seconds * input.sampleRate()), change, index});
    }
    // The stable sort keeps command-line order among changes at the same frame, so the later one
    // is applied last.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const TimedChange& a, const TimedChange& b) { return a.frame < b.frame; });
    for (Lane& lane : lanes)
        for (const auto& [index, value] : settings)
            lane.plugin->setParameter(index, value);

    // Loading and set-up are a fixed cost; the figures compare the running cost.
    const double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
    // The wall clock and both CPU clocks start after set-up, so the printed figures leave loading
    // out.
    const auto start = Clock::now();
    const double processCpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadCpuStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    RenderOutput output;
    if (!output.open(options.output, input.sampleRate(), channels, input.subtype(), error))
        return reportError(error);

    // Reading, splitting into channels, joining and writing run on threads of
    // their own, a few chunks ahead of and behind the processing, so they hide
    // behind the plug-in's time.
    std::vector<Chunk> chunks(kChunkSlots);
    for (Chunk& c : chunks) {
        // The interleaved buffer holds chunk frames times channels samples; in and out hold one
        // chunk-long vector per channel.
        c.interleaved.resize(static_cast<std::size_t>(chunk * channels));
        c.in.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(chunk)));
        c.out.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(chunk)));
    }
    // File channels no output writes to stay silent.
    std::vector<bool> written(static_cast<std::size_t>(channels), false);
    for (const Lane& lane : lanes)
        for (int c : lane.outputChannel)
            if (c >= 0)
                written[static_cast<std::size_t>(c)] = true;
    SlotQueue freeSlots;
    SlotQueue readSlots;
    SlotQueue writeSlots;
    // All slots start free; each slot index is always in exactly one queue or held by exactly one
    // thread.
    for (int slot = 0; slot < kChunkSlots; ++slot)
        freeSlots.push(slot);
    std::atomic<bool> stopReading{false};
    std::atomic<bool> writeFailed{false};
    std::string writeError;
    std::thread reader([&] {
        // stopReading is checked before each pop, and a negative pop (after freeSlots is closed)
        // also ends the thread. Each chunk is read and then split into per-channel vectors.
        for (int slot; !stopReading.load() && (slot = freeSlots.pop()) >= 0;) {
            Chunk& c = chunks[static_cast<std::size_t>(slot)];
            c.frames = input.read(c.interleaved.data(), chunk);
            // A short read marks the last chunk. Input that ends exactly on a chunk boundary gives
            // one more chunk with 0 frames and last set.
            c.last = c.frames < chunk;
            for (std::int64_t f = 0; f < c.frames; ++f)
                for (int ch = 0; ch < channels; ++ch)
                    c.in[static_cast<std::size_t>(ch)][static_cast<std::size_t>(f)] =
                        c.interleaved[static_cast<std::size_t>(f * channels + ch)];
            readSlots.push(slot);
            // The reader stops after the last chunk, so it never reads past the end, and from then
            // on the loop draws slots from freeSlots.
            if (c.last)
                break;
        }
    });
    std::thread writer([&] {
        // Joins the channels back into interleaved frames. After a failed write it keeps returning
        // slots to freeSlots without writing, so the other threads are not left waiting.
        for (int slot; (slot = writeSlots.pop()) >= 0;) {
            Chunk& c = chunks[static_cast<std::size_t>(slot)];
            for (std::int64_t f = 0; f < c.frames; ++f)
                for (int ch = 0; ch < channels; ++ch)
                    c.interleaved[static_cast<std::size_t>(f * channels + ch)] =
                        c.out[static_cast<std::size_t>(ch)][static_cast<std::size_t>(f)];
            // Only the first error is kept in writeError; writeFailed stops the processing loop at
            // its next chunk.
            if (!writeFailed.load() && !output.write(c.interleaved.data(), c.frames, writeError))
                writeFailed.store(true);
            freeSlots.push(slot);
        }
    });

    // Shared, read-only zeros for every input that has no file channel.
    std::vector<float> silence(static_cast<std::size_t>(chunk), 0.0f);
    // For example, 2.5 s at 44100 Hz gives 110250 tail frames.
    const std::int64_t tailFrames = std::llround(options.tailSeconds * input.sampleRate());
    ProgressBar progress(input.frames() + tailFrames);
    // From here on, Ctrl-C or SIGTERM only sets interrupted, and the loop then stops between
    // chunks.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    setCrashStep("render");

    double pluginSeconds = 0.0;
    std::int64_t position = 0;
    std::int64_t inputFrames = 0;
    std::int64_t tailLeft = tailFrames;
    bool inputDone = false;
    std::size_t nextChange = 0;
    while (!interrupted.load() && !writeFailed.load()) {
        // Filled chunks come from the reader until the input ends; after that, free slots are
        // taken directly and hold only tail.
        const int slot = inputDone ? freeSlots.pop() : readSlots.pop();
        Chunk& current = chunks[static_cast<std::size_t>(slot)];
        if (inputDone) {
            current.frames = 0;
        } else {
            inputFrames += current.frames;
            inputDone = current.last;
        }
        std::int64_t frames = current.frames;
        // Input past the valid frames is zeroed, so a short last chunk and the tail feed silence
        // instead of samples left over from an earlier use of the slot.
        for (auto& channel : current.in)
            std::fill(channel.begin() + frames, channel.end(), 0.0f);
        // The tail starts in the chunk that carries the last input. With a 16384-frame chunk, 1000
        // input frames and 110250 tail frames, this chunk holds 1000 + 15384 frames and leaves
        // 94866 for later chunks.
        const std::int64_t fromTail = inputDone ? std::min(chunk - frames, tailLeft) : 0;
        tailLeft -= fromTail;
        frames += fromTail;
        // An empty chunk means input and tail are both used up; its slot goes back to freeSlots
        // before the loop ends.
        if (frames == 0) {
            freeSlots.push(slot);
            break;
        }

        // Slots are reused, so channels that no lane writes are cleared again for every chunk.
        for (int c = 0; c < channels; ++c)
            if (!written[static_cast<std::size_t>(c)])
                std::fill(current.out[static_cast<std::size_t>(c)].begin(),
                          current.out[static_cast<std::size_t>(c)].end(), 0.0f);

        for (std::int64_t done = 0; done < frames;) {
            // Every change due at or before the current frame goes to all lanes before the next
            // block is processed.
            for (; nextChange < timed.size() && timed[nextChange].frame <= position + done; ++nextChange) {
                const TimedChange& t = timed[nextChange];
                for (Lane& lane : lanes) {
                    if (t.change.isControlChange)
                        lane.plugin->sendControlChange(0, t.change.controller, t.change.ccValue);
                    else
                        lane.plugin->setParameter(t.parameter, t.change.value);
                }
            }
            std::int64_t length = std::min<std::int64_t>(options.block, frames - done);
            // A block is cut at the next change's frame so the change lands on that exact sample.
            // For example, with block 512 at frame 1000 and a change at 1200, 200 frames are
            // processed, then the change is applied. The length is never zero, because changes at
            // the current frame were already applied.
            if (nextChange < timed.size())
                length = std::min(length, timed[nextChange].frame - (position + done));
            for (Lane& lane : lanes) {
                for (std::size_t i = 0; i < lane.inputChannel.size(); ++i) {
                    const int c = lane.inputChannel[i];
                    // Pointers are offset by done into the chunk-long buffers, so each block
                    // continues where the last one ended.
                    lane.inputs[i] = (c >= 0 ? current.in[static_cast<std::size_t>(c)].data() : silence.data()) + done;
                }
                std::size_t dropped = 0;
                for (std::size_t o = 0; o < lane.outputChannel.size(); ++o) {
                    const int c = lane.outputChannel[o];
                    lane.outputs[o] = (c >= 0 ? current.out[static_cast<std::size_t>(c)].data()
                                              : lane.droppedOutputs[dropped++].data()) +
                                      done;
                }
                const auto callStart = Clock::now();
                lane.plugin->process(lane.inputs.data(), lane.outputs.data(), static_cast<int>(length));
                // Only the time spent inside process is summed, across all lanes.
                pluginSeconds += std::chrono::duration<double>(Clock::now() - callStart).count();
            }
            done += length;
        }

        // Now includes the tail frames, so the writer writes them too.
        current.frames = frames;
        writeSlots.push(slot);
        position += frames;
        progress.update(position);
    }
    // The reader is told to stop first. The writer is joined before freeSlots is closed, because
    // it still returns slots there; closing freeSlots then wakes a reader blocked in pop.
    stopReading.store(true);
    writeSlots.close();
    writer.join();
    freeSlots.close();
    reader.join();
    progress.finish();
    if (writeFailed.load())
        return reportError(writeError);
    if (interrupted.load())
        return reportError("render interrupted; no output written");
    // Commit runs only when every chunk was processed and written without an interrupt or a write
    // error.
    if (!output.commit(error))
        return reportError(error);
    const double totalSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double threadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadCpuStart;
    const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuStart;

    const double rate = input.sampleRate();
    // The tail figure is position minus inputFrames, so it shows what was actually rendered.
    std::printf("rendered %s: %lld frames (%.3f s input + %.3f s tail) at %d Hz, %d channel%s, %s\n",
                options.output.c_str(), static_cast<long long>(position), static_cast<double>(inputFrames) / rate,
                static_cast<double>(position - inputFrames) / rate, input.sampleRate(), channels,
                channels == 1 ? "" : "s", output.description().c_str());
    std::printf("%d instance%s of %d in x %d out, blocks of %d, set-up %.3f s\n", laneCount, laneCount == 1 ? "" : "s",
                first.numInputs(), first.numOutputs(), options.block, setupSeconds);
    // For example, 2.0 s in the plug-in and 2.5 s in total print 25.0 %; 441000 frames at 44100 Hz
    // over 2.5 s print 4.0x real time.
    std::printf(
        "plug-in %.3f s, total %.3f s (host and file I/O %.1f %% over the plug-in's own time), %.1fx real "
        "time\n",
        pluginSeconds, totalSeconds, pluginSeconds > 0.0 ? (totalSeconds - pluginSeconds) * 100.0 / pluginSeconds : 0.0,
        totalSeconds > 0.0 ? static_cast<double>(position) / rate / totalSeconds : 0.0);
    // For example, 2.0 s on the processing thread and 2.6 s for the whole process print 30.0 % on
    // top.
    std::printf(
        "CPU time: processing thread %.3f s, all threads %.3f s (reading, converting and writing %.1f %% on "
        "top)\n",
        threadCpu, processCpu, threadCpu > 0.0 ? (processCpu - threadCpu) * 100.0 / threadCpu : 0.0);
    // Clipping is reported only for integer sample formats.
    if (output.integerSamples())
        std::printf("%s beyond full scale, clipped in the file\n", counted(output.clippedSamples(), "sample").c_str());
    return 0;
}
