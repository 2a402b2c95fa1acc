/*
 * Implements the checks that the validate command runs; each takes a ValidationTarget and returns
 * passed, failed or skipped with a one-line detail. Most checks build a Rig, which creates,
 * configures and resumes an instance and sizes channel buffers to it. They then fill the inputs
 * with seeded noise and process blocks through processInto, which feeds every output sample into a
 * SampleScan. A check fails on the first unclean scan or wrong reading. Random draws come from
 * std::mt19937 generators seeded from the target's seed, so the same seed draws the same sizes,
 * values and events again. Instances are released when each check returns.
 */
#include "tools/host/ValidationChecks.h"

#include "tools/host/AllocationCounter.h"
#include "tools/host/ChannelBuffers.h"
#include "tools/host/CommandSupport.h"
#include "tools/host/PluginInstance.h"
#include "tools/host/SampleScan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// The largest block any check processes; checkProcessingAt sizes its buffers to it.
constexpr int kMaxBlock = 1024;
constexpr int kMaxProgramsChecked = 128;
constexpr int kMaxEventsPerList = 32;

// Formats up to three doubles through snprintf into 256 characters, and longer results are cut
// short. Integer arguments such as channel counts are converted to double, which is why their
// patterns use %g.
std::string format(const char* pattern, double a, double b = 0.0, double c = 0.0) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A resumed instance ready to process, or null with the reason in error.
std::unique_ptr<PluginInstance> prepared(const ValidationTarget& target, double sampleRate, int blockSize,
                                         std::string& error) {
    // Failure from create passes the reason on through error unchanged.
    auto instance = PluginInstance::create(target.module, error);
    if (instance == nullptr)
        return nullptr;
    // Checked before configure and resume, since every caller goes on to process.
    if (instance->effect()->processReplacing == nullptr) {
        error = "processReplacing is null";
        return nullptr;
    }
    instance->configure(sampleRate, blockSize);
    instance->resume();
    return instance;
}

// Only as many output channels as both the plugin reports and the buffers hold are scanned, and
// only the first frames samples of each.
void processInto(const PluginInstance& plugin, ChannelBuffers& buffers, int frames, SampleScan& scan) {
    plugin.process(buffers.inputs(), buffers.outputs(), frames);
    for (int c = 0; c < std::min(plugin.numOutputs(), buffers.outputCount()); ++c)
        scan.add(buffers.output(c).data(), frames);
}

float randomUnit(std::mt19937& random) {
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
}

void randomParameterChange(const PluginInstance& plugin, std::mt19937& random) {
    if (plugin.numParams() <= 0)
        return;
    // The index is uniform from 0 to numParams minus 1, and the value is uniform in [0, 1).
    const int index = std::uniform_int_distribution<int>(0, plugin.numParams() - 1)(random);
    plugin.setParameter(index, randomUnit(random));
}

// A list of events a real host could deliver: valid pointers, sorted
// offsets inside the block, but any bytes inside the MIDI messages.
struct EventList {
    // events owns the MIDI records, and storage holds the VstEvents header with its pointers into
    // events. Both must stay unchanged while the module uses the list; the next fill replaces
    // both.
    std::vector<VstMidiEvent> events;
    std::vector<char> storage;

    VstEvents* fill(std::mt19937& random, int blockSize, bool controlChangesOnly) {
        // From 0 to 32 events, so an empty list is possible.
        const int count = std::uniform_int_distribution<int>(0, kMaxEventsPerList)(random);
        events.assign(static_cast<std::size_t>(count), VstMidiEvent{});
        std::vector<int> offsets(static_cast<std::size_t>(count));
        for (int& offset : offsets)
            offset = std::uniform_int_distribution<int>(0, blockSize - 1)(random);
        // Offsets are drawn independently and then sorted, so deltaFrames never decrease, though
        // ties are allowed.
        std::sort(offsets.begin(), offsets.end());
        std::uniform_int_distribution<int> byte(0, 255);
        for (int i = 0; i < count; ++i) {
            VstMidiEvent& event = events[static_cast<std::size_t>(i)];
            // Mostly MIDI; now and then a type this module may not know (never
            // SysEx, whose record carries a pointer).
            const int roll = byte(random);
            // Rolls 240 to 255, 16 values in 256, give a non-MIDI type, split between 2 and 99 by
            // parity. With controlChangesOnly every event is MIDI.
            event.type = roll < 240 || controlChangesOnly ? kVstMidiType : (roll % 2 == 0 ? 2 : 99);
            event.byteSize = sizeof(VstMidiEvent);
            event.deltaFrames = offsets[static_cast<std::size_t>(i)];
            for (char& data : event.midiData)
                data = static_cast<char>(byte(random));
            if (controlChangesOnly) {
                // Status 0xB0 with a random low nibble, then two data bytes masked to 0..127; a
                // roll of 0x37 gives status 0xB7.
                event.midiData[0] = static_cast<char>(0xB0 | (byte(random) & 0x0F));
                event.midiData[1] = static_cast<char>(byte(random) & 0x7F);
                event.midiData[2] = static_cast<char>(byte(random) & 0x7F);
            }
        }
        // Zeroed bytes sized as the header plus one pointer per event.
        storage.assign(sizeof(VstEvents) + sizeof(VstEvent*) * static_cast<std::size_t>(count), 0);
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = count;
        for (int i = 0; i < count; ++i)
            list->events[i] = reinterpret_cast<VstEvent*>(&events[static_cast<std::size_t>(i)]);
        return list;
    }
};

std::string parameterSummary(const PluginInstance& plugin, int index) {
    return "parameter " + std::to_string(index) + " (\"" + plugin.parameterName(index) + "\")";
}

// What most checks start from: a resumed instance, buffers to match, and
// the run's random sources.
struct Rig {
    // error is declared before plugin, so it already exists when prepared writes to it. If
    // creation fails, the buffers fall back to one channel each so construction still completes,
    // and the caller tests plugin.
    Rig(const ValidationTarget& target, double sampleRate, int blockSize)
        : plugin(prepared(target, sampleRate, blockSize, error)),
          buffers(plugin ? plugin->numInputs() : 1, plugin ? plugin->numOutputs() : 1, blockSize),
          random(target.seed),
          seed(target.seed) {}

    std::string error;
    std::unique_ptr<PluginInstance> plugin;
    ChannelBuffers buffers;
    std::mt19937 random;
    std::uint32_t seed;
};

}  // namespace

CheckResult checkOpenCloseCold(const ValidationTarget& target) {
    for (int i = 0; i < target.cycles; ++i) {
        // A fresh loader in each cycle, destroyed at the end of the loop body, so each cycle loads
        // the module anew from its path.
        ModuleLoader loader;
        std::string error;
        if (!loader.load(target.module.path(), error))
            return failed("cycle " + std::to_string(i) + ": " + error);
        if (PluginInstance::create(loader, error) == nullptr)
            return failed("cycle " + std::to_string(i) + ": " + error);
    }
    return passed(counted(target.cycles, "load, open, close, unload cycle"));
}

CheckResult checkOpenCloseWarm(const ValidationTarget& target) {
    for (int i = 0; i < target.cycles; ++i) {
        // Each cycle builds and drops a whole Rig, so an instance is created, resumed, run for one
        // 512-frame block and destroyed every time.
        Rig rig(target, 44100.0, 512);
        if (rig.plugin == nullptr)
            return failed("cycle " + std::to_string(i) + ": " + rig.error);
        rig.buffers.fillNoise(rig.seed, 0.5f);
        SampleScan scan;
        processInto(*rig.plugin, rig.buffers, 512, scan);
        if (!scan.clean())
            return failed("cycle " + std::to_string(i) + ": " + scan.describe());
    }
    return passed(counted(target.cycles, "open, resume, process, suspend, close cycle"));
}

CheckResult checkInfo(const ValidationTarget& target) {
    std::string error;
    auto plugin = PluginInstance::create(target.module, error);
    if (plugin == nullptr)
        return failed(error);
    const AEffect& e = *plugin->effect();
    // Each failing condition returns at once, so only the first problem is reported.
    if (e.processReplacing == nullptr || (e.flags & effFlagsCanReplacing) == 0)
        return failed("no processReplacing entry or effFlagsCanReplacing not set");
    // 64 channels and 100000 parameters or programs are the plausibility limits.
    if (e.numOutputs <= 0 || e.numOutputs > 64 || e.numInputs < 0 || e.numInputs > 64)
        return failed(format("implausible channel counts: %g in, %g out", e.numInputs, e.numOutputs));
    if (e.numParams < 0 || e.numParams > 100000 || e.numPrograms < 0 || e.numPrograms > 100000)
        return failed(format("implausible counts: %g parameters, %g programs", e.numParams, e.numPrograms));
    if (e.getParameter == nullptr || e.setParameter == nullptr)
        return failed("setParameter or getParameter is null");
    std::string notes;
    for (int i = 0; i < e.numParams; ++i) {
        if (plugin->parameterName(i).empty())
            return failed(parameterSummary(*plugin, i) + " has no name");
        // Label and display are called only to exercise them; their results are not checked.
        plugin->parameterLabel(i);
        plugin->parameterDisplay(i);
        const float value = plugin->getParameter(i);
        // Written as a negated range so that NaN, which fails both comparisons, also fails the
        // check.
        if (!(value >= 0.0f && value <= 1.0f))
            return failed(parameterSummary(*plugin, i) + format(" reads %g, outside 0..1", value));
    }
    // A writable char array because dispatch takes a non-const pointer; any answer above 0 counts
    // as yes.
    char nonsense[] = "quorlHostNoSuchCapability";
    if (plugin->dispatch(effCanDo, 0, 0, nonsense) > 0)
        return failed("answers yes to an unknown can-do text");
    // Asks for two pins past the declared count as well, and the answers are ignored.
    for (int i = 0; i < e.numInputs + 2; ++i) {
        VstPinProperties pin{};
        plugin->dispatch(effGetInputProperties, i, 0, &pin);
    }
    for (int i = 0; i < e.numOutputs + 2; ++i) {
        VstPinProperties pin{};
        plugin->dispatch(effGetOutputProperties, i, 0, &pin);
    }
    // A name that reaches kVstMaxEffectNameLen characters is only noted, not failed.
    if (plugin->effectName().size() >= static_cast<std::size_t>(kVstMaxEffectNameLen))
        notes += "; effect name longer than 31 characters";
    return passed(counted(e.numParams, "parameter") + " named, values in 0..1" + notes);
}

CheckResult checkPrograms(const ValidationTarget& target) {
    std::string error;
    auto plugin = PluginInstance::create(target.module, error);
    if (plugin == nullptr)
        return failed(error);
    // At most 128 programs are stepped through.
    const int count = std::min(plugin->numPrograms(), kMaxProgramsChecked);
    for (int i = 0; i < count; ++i) {
        plugin->dispatch(effSetProgram, 0, i);
        if (plugin->dispatch(effGetProgram) != i)
            return failed("selecting program " + std::to_string(i) + " reads back program " +
                          std::to_string(plugin->dispatch(effGetProgram)));
        const std::string current = plugin->programName();
        char indexed[512] = {};
        // The names are compared only when this call returns nonzero; the buffer is 512 zeroed
        // bytes.
        if (plugin->dispatch(effGetProgramNameIndexed, i, -1, indexed) != 0 && current != indexed)
            return failed("program " + std::to_string(i) + " is \"" + current + "\" but its indexed name is \"" +
                          indexed + "\"");
    }
    if (plugin->numPrograms() > 0) {
        // Three out-of-range selections: one past the end, -1, and 1 shifted left by 20, which is
        // 1048576. After each one, the current program must still lie in range.
        for (VstIntPtr outside : {static_cast<VstIntPtr>(plugin->numPrograms()), static_cast<VstIntPtr>(-1),
                                  static_cast<VstIntPtr>(1) << 20}) {
            plugin->dispatch(effSetProgram, 0, outside);
            const VstIntPtr now = plugin->dispatch(effGetProgram);
            if (now < 0 || now >= plugin->numPrograms())
                return failed("selecting program " + std::to_string(outside) + " leaves program " +
                              std::to_string(now) + " selected");
        }
        plugin->dispatch(effSetProgram, 0, 0);
    }
    return passed(counted(count, "program") + " selected and named; out-of-range selections refused");
}

CheckResult checkProcessingAt(const ValidationTarget& target, double sampleRate) {
    Rig rig(target, sampleRate, kMaxBlock);
    if (rig.plugin == nullptr)
        return failed(rig.error);
    SampleScan scan;
    long frames = 0;
    // Every power-of-two size once, then random sizes for the rest.
    for (int size = 64; size <= kMaxBlock; size *= 2) {
        rig.buffers.fillNoise(rig.seed, 0.5f);
        processInto(*rig.plugin, rig.buffers, size, scan);
        frames += size;
    }
    // Half the stress seconds as noise, so 48000 Hz and 1 s give 24000 frames. The power-of-two
    // pass counts toward it, and the last random block may overshoot.
    const long noiseFrames = static_cast<long>(sampleRate * target.seconds * 0.5);
    while (frames < noiseFrames) {
        const int size = std::uniform_int_distribution<int>(64, kMaxBlock)(rig.random);
        rig.buffers.fillNoise(rig.seed, 0.5f);
        processInto(*rig.plugin, rig.buffers, size, scan);
        frames += size;
    }
    if (!scan.clean())
        return failed("noise input: " + scan.describe());
    // The tail after the input stops is where decaying feedback turns subnormal.
    rig.buffers.fillSilence();
    // Silence runs for noiseFrames, rounded up to whole 1024-frame blocks, on the same scan; a
    // noise problem would already have returned above.
    for (long silent = 0; silent < noiseFrames; silent += kMaxBlock)
        processInto(*rig.plugin, rig.buffers, kMaxBlock, scan);
    if (!scan.clean())
        return failed("silence after noise: " + scan.describe());
    return passed(format("%g frames of noise in blocks of 64..1024 and %g of silence, output clean",
                         static_cast<double>(frames), static_cast<double>(noiseFrames)));
}

CheckResult checkAutomation(const ValidationTarget& target) {
    constexpr int kSubBlock = 32;
    // Buffers and blocks are 32 frames, so parameter changes land between short blocks.
    Rig rig(target, 44100.0, kSubBlock);
    if (rig.plugin == nullptr)
        return failed(rig.error);
    if (rig.plugin->numParams() == 0)
        return skipped("the module has no parameters");
    SampleScan scan;
    // 1 s gives 44100 frames, or 1379 blocks of 32, the last one starting at 44096.
    const long total = static_cast<long>(44100.0 * target.seconds);
    long changes = 0;
    for (long frames = 0; frames < total; frames += kSubBlock) {
        // Between 0 and 3 changes before each block, 1.5 on average.
        const int burst = std::uniform_int_distribution<int>(0, 3)(rig.random);
        for (int i = 0; i < burst; ++i, ++changes)
            randomParameterChange(*rig.plugin, rig.random);
        rig.buffers.fillNoise(rig.seed, 0.5f);
        processInto(*rig.plugin, rig.buffers, kSubBlock, scan);
    }
    if (!scan.clean())
        return failed(scan.describe());
    return passed(counted(changes, "random change") + " between sub-blocks of 32, output clean");
}

CheckResult checkParameterFuzz(const ValidationTarget& target) {
    constexpr int kBlock = 64;
    Rig rig(target, 44100.0, kBlock);
    if (rig.plugin == nullptr)
        return failed(rig.error);
    SampleScan scan;
    const int params = rig.plugin->numParams();
    // 1000 blocks, each preceded by one random change; none run when the module has no parameters.
    for (int i = 0; i < 1000 && params > 0; ++i) {
        randomParameterChange(*rig.plugin, rig.random);
        rig.buffers.fillNoise(rig.seed, 0.5f);
        processInto(*rig.plugin, rig.buffers, kBlock, scan);
    }
    if (!scan.clean())
        return failed("random values in 0..1: " + scan.describe());
    // Values just outside and far outside 0..1, each tried with its own scan so that the failure
    // names the value.
    const float outside[] = {-1.0f, -0.001f, 1.001f, 2.0f, 100.0f, -100.0f, 1.0e9f, -1.0e9f};
    for (int index = 0; index < params; ++index) {
        for (float value : outside) {
            rig.plugin->setParameter(index, value);
            rig.plugin->getParameter(index);
            rig.plugin->parameterDisplay(index);
            rig.buffers.fillNoise(rig.seed, 0.5f);
            SampleScan local;
            processInto(*rig.plugin, rig.buffers, kBlock, local);
            if (!local.clean())
                return failed(parameterSummary(*rig.plugin, index) + format(" set to %g: ", value) + local.describe());
        }
        // The parameter goes back to a random in-range value before the next index, so only one
        // parameter is out of range at a time.
        rig.plugin->setParameter(index, randomUnit(rig.random));
    }
    // Indices just below, at and past the end, and two far away: with 8 parameters these are -1,
    // 8, 9, 1048576 and -1073741824.
    for (int index : {-1, params, params + 1, 1 << 20, -(1 << 30)}) {
        rig.plugin->setParameter(index, 0.5f);
        rig.plugin->getParameter(index);
        rig.plugin->queryText(effGetParamName, index);
        rig.plugin->queryText(effGetParamLabel, index);
        rig.plugin->queryText(effGetParamDisplay, index);
        rig.plugin->dispatch(effCanBeAutomated, index);
    }
    // One more block on the shared scan after the bad indices.
    rig.buffers.fillNoise(rig.seed, 0.5f);
    processInto(*rig.plugin, rig.buffers, kBlock, scan);
    if (!scan.clean())
        return failed("after out-of-range indices: " + scan.describe());
    return passed("random values, values outside 0..1 and indices outside 0.." + std::to_string(params - 1) +
                  " handled, output clean");
}

CheckResult checkStateRestoration(const ValidationTarget& target) {
    // A generator of its own, separate from any Rig, draws the parameter values.
    std::mt19937 random(target.seed);
    std::string error;
    auto original = PluginInstance::create(target.module, error);
    if (original == nullptr)
        return failed(error);
    const int params = original->numParams();
    for (int i = 0; i < params; ++i)
        original->setParameter(i, randomUnit(random));
    // The seed modulo 100000 keeps the name short: seed 1 gives "qh state 1".
    const std::string name = "qh state " + std::to_string(target.seed % 100000);
    const bool hasPrograms = original->numPrograms() > 0;
    if (hasPrograms)
        original->dispatch(effSetProgramName, 0, 0, const_cast<char*>(name.c_str()));
    std::vector<float> saved(static_cast<std::size_t>(params));
    // Values are read back after setting, so saved holds what the module stores, which may differ
    // from what was set.
    for (int i = 0; i < params; ++i)
        saved[static_cast<std::size_t>(i)] = original->getParameter(i);
    // Read back after renaming; it is compared with name further down.
    const std::string savedName = original->programName();
    std::vector<char> chunk;
    if (original->effect()->flags & effFlagsProgramChunks) {
        void* data = nullptr;
        // Fetched only when the effect sets effFlagsProgramChunks. The bytes are copied into chunk
        // so they no longer depend on the original instance.
        const VstIntPtr size = original->dispatch(effGetChunk, 0, 0, &data);
        if (size > 0 && data != nullptr)
            chunk.assign(static_cast<char*>(data), static_cast<char*>(data) + size);
    }

    auto restored = PluginInstance::create(target.module, error);
    if (restored == nullptr)
        return failed(error);
    // The chunk goes first, then each saved value, then the name, so the explicit values are
    // applied after whatever the chunk sets.
    if (!chunk.empty())
        restored->dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data());
    for (int i = 0; i < params; ++i)
        restored->setParameter(i, saved[static_cast<std::size_t>(i)]);
    if (hasPrograms)
        restored->dispatch(effSetProgramName, 0, 0, const_cast<char*>(savedName.c_str()));
    for (int i = 0; i < params; ++i) {
        const float back = restored->getParameter(i);
        // A tolerance of 1e-5 is allowed for values, while display text must match exactly.
        if (std::fabs(back - saved[static_cast<std::size_t>(i)]) > 1.0e-5f)
            return failed(parameterSummary(*restored, i) +
                          format(" saved as %.7g, restored as %.7g", saved[static_cast<std::size_t>(i)], back));
        if (restored->parameterDisplay(i) != original->parameterDisplay(i))
            return failed(parameterSummary(*restored, i) + " shows \"" + restored->parameterDisplay(i) +
                          "\" after restoring, \"" + original->parameterDisplay(i) + "\" before");
    }
    // Checked after the parameters: a module that ignored the renaming fails here even though
    // restoring matched.
    if (hasPrograms && savedName != name)
        return failed("program name set to \"" + name + "\" reads \"" + savedName + "\"");
    if (hasPrograms && restored->programName() != savedName)
        return failed("program name \"" + savedName + "\" restored as \"" + restored->programName() + "\"");
    return passed(counted(params, "parameter value") + (hasPrograms ? " and the program name" : "") +
                  (chunk.empty() ? "" : " and a chunk of " + counted(static_cast<long long>(chunk.size()), "byte")) +
                  " carried to a new instance");
}

CheckResult checkMidiFuzz(const ValidationTarget& target) {
    constexpr int kBlock = 256;
    constexpr int kLists = 2000;
    Rig rig(target, 44100.0, kBlock);
    if (rig.plugin == nullptr)
        return failed(rig.error);
    SampleScan scan;
    EventList list;
    long events = 0;
    // 2000 lists of 0 to 32 random events, each followed by one 256-frame block of noise.
    for (int i = 0; i < kLists; ++i) {
        VstEvents* events_ = list.fill(rig.random, kBlock, false);
        events += events_->numEvents;
        rig.plugin->sendEvents(events_);
        rig.buffers.fillNoise(rig.seed, 0.5f);
        processInto(*rig.plugin, rig.buffers, kBlock, scan);
    }
    // Zero-initialised, so numEvents is 0.
    VstEvents empty{};
    rig.plugin->sendEvents(&empty);
    if (!scan.clean())
        return failed(scan.describe());
    return passed(counted(events, "random event") + " in " + counted(kLists, "list") + ", output clean");
}

// Audio, parameters and MIDI on three threads. Left to themselves, on a
// loaded machine one of them can starve the others (a few dozen parameter
// changes against thousands of blocks), so each waits while it is more than
// a few times ahead of the slowest, and the check runs until every thread has
// done a fair amount of work and the stress time has passed.
CheckResult checkThreads(const ValidationTarget& target) {
    constexpr int kBlock = 256;
    // A thread may proceed while its count is at most 4 times one more than the slowest other
    // thread's count.
    constexpr long kLead = 4;
    constexpr long kMinimumWork = 1000;
    enum { kAudio, kParameters, kMidi, kThreads };
    std::string error;
    auto plugin = prepared(target, 44100.0, kBlock, error);
    if (plugin == nullptr)
        return failed(error);
    std::atomic<bool> stop{false};
    std::atomic<long> work[kThreads] = {};
    // False once the check is over.
    const auto takeTurn = [&](int self) {
        for (;;) {
            if (stop.load(std::memory_order_relaxed))
                return false;
            long slowest = -1;
            for (int other = 0; other < kThreads; ++other)
                if (other != self) {
                    const long done = work[other].load(std::memory_order_relaxed);
                    slowest = slowest < 0 ? done : std::min(slowest, done);
                }
            // With the slowest other at 9 the limit is 40: a thread with 40 done proceeds, and one
            // with 41 yields. The +1 lets every thread start from zero.
            if (work[self].load(std::memory_order_relaxed) <= kLead * (slowest + 1))
                return true;
            std::this_thread::yield();
        }
    };
    SampleScan scan;
    std::thread audio([&] {
        std::uint32_t seed = target.seed;
        // The audio thread has its own buffers and its own copy of the seed. scan is written only
        // here and is read only after the join.
        ChannelBuffers buffers(plugin->numInputs(), plugin->numOutputs(), kBlock);
        while (takeTurn(kAudio)) {
            buffers.fillNoise(seed, 0.5f);
            processInto(*plugin, buffers, kBlock, scan);
            work[kAudio].fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::thread parameters([&] {
        std::mt19937 random(target.seed + 1);
        while (takeTurn(kParameters)) {
            randomParameterChange(*plugin, random);
            // Reads parameter 0's display text, so text queries happen while audio runs.
            if (plugin->numParams() > 0)
                plugin->parameterDisplay(0);
            work[kParameters].fetch_add(1, std::memory_order_relaxed);
        }
    });
    std::thread midi([&] {
        std::mt19937 random(target.seed + 2);
        EventList list;
        while (takeTurn(kMidi)) {
            // Only control changes are sent here, all of MIDI type.
            plugin->sendEvents(list.fill(random, kBlock, true));
            work[kMidi].fetch_add(1, std::memory_order_relaxed);
        }
    });
    // A module that blocks one thread behind another shows as work that stops.
    const Clock::time_point start = Clock::now();
    // At least 60 s, or ten times the stress seconds when that is longer: 10 s of stress gives 100
    // s.
    const double limit = std::max(60.0, 10.0 * target.seconds);
    double elapsed = 0.0;
    bool enough = false;
    // Ends once target.seconds have passed and every thread has done 1000 units of work, or when
    // the limit runs out.
    while (!enough && elapsed < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        elapsed = secondsSince(start);
        enough = elapsed >= target.seconds;
        for (const std::atomic<long>& done : work)
            enough = enough && done.load(std::memory_order_relaxed) >= kMinimumWork;
    }
    // Each thread sees stop at its next turn, and the joins wait for any call in progress to
    // return.
    stop.store(true);
    audio.join();
    parameters.join();
    midi.join();
    const std::string counts = counted(work[kAudio].load(), "block") + " processed while " +
                               counted(work[kParameters].load(), "parameter change") + " and " +
                               counted(work[kMidi].load(), "MIDI list") + " arrived on other threads" +
                               format(" in %.1f s", elapsed);
    // enough is false only when the limit ran out first.
    if (!enough)
        return failed("only " + counts + "; each thread should reach " + std::to_string(kMinimumWork));
    if (!scan.clean())
        return failed(scan.describe());
    return passed(counts + ", output clean");
}

CheckResult checkNoAllocation(const ValidationTarget& target) {
    if (!allocationCountingAvailable())
        return skipped("not observable on this platform");
    constexpr int kBlock = 512;
    constexpr int kBlocks = 200;
    Rig rig(target, 44100.0, kBlock);
    if (rig.plugin == nullptr)
        return failed(rig.error);
    EventList list;
    AllocationCount total;
    int callsThatAllocated = 0;
    int firstCall = 0;
    for (int i = 0; i < kBlocks; ++i) {
        // The parameter change and the events come before counting starts, so only the process
        // call is measured.
        randomParameterChange(*rig.plugin, rig.random);
        rig.plugin->sendEvents(list.fill(rig.random, kBlock, true));
        rig.buffers.fillNoise(rig.seed, 0.5f);
        beginAllocationCounting();
        rig.plugin->process(rig.buffers.inputs(), rig.buffers.outputs(), kBlock);
        const AllocationCount count = endAllocationCounting();
        total.allocations += count.allocations;
        total.frees += count.frees;
        if (count.allocations != 0 || count.frees != 0) {
            // firstCall is 1-based: an allocation in the very first call gives 1.
            if (callsThatAllocated++ == 0)
                firstCall = i + 1;
        }
    }
    // A single allocation or free in any of the 200 calls fails the check, the first call
    // included.
    if (total.allocations != 0 || total.frees != 0)
        return failed(counted(total.allocations, "allocation") + " and " + counted(total.frees, "free") +
                      " inside processReplacing, in " + std::to_string(callsThatAllocated) + " of " +
                      counted(kBlocks, "call") + " (the first in call " + std::to_string(firstCall) + ")");
    return passed("no allocation or free in " + std::to_string(kBlocks) + " calls, from the first one on");
}

CheckResult checkTiming(const ValidationTarget& target) {
    constexpr int kBlock = 512;
    std::uint32_t seed = target.seed;
    std::string error;
    const auto openStart = Clock::now();
    auto plugin = PluginInstance::create(target.module, error);
    // Open time covers create alone.
    const double openSeconds = secondsSince(openStart);
    if (plugin == nullptr)
        return failed(error);
    // Resume time covers configure and resume together.
    const auto resumeStart = Clock::now();
    plugin->configure(44100.0, kBlock);
    plugin->resume();
    const double resumeSeconds = secondsSince(resumeStart);
    ChannelBuffers buffers(plugin->numInputs(), plugin->numOutputs(), kBlock);
    // Inputs are filled once and not refilled between blocks, which keeps the buffer work out of
    // the timing.
    buffers.fillNoise(seed, 0.5f);
    // At least one second, 44100 frames, which the loop rounds up to whole 512-frame blocks.
    const long frames = std::max(44100L, static_cast<long>(44100.0 * target.seconds));
    const auto processStart = Clock::now();
    for (long done = 0; done < frames; done += kBlock)
        plugin->process(buffers.inputs(), buffers.outputs(), kBlock);
    const double processSeconds = secondsSince(processStart);
    // The real-time multiple is one frame's length at 44.1 kHz, about 22676 ns, divided by
    // nsPerFrame, so 100 ns per frame gives about 227x.
    const double nsPerFrame = processSeconds * 1.0e9 / static_cast<double>(frames);
    // Timing never fails; it only reports.
    return passed(
        format("open %.3f ms, resume %.3f ms, ", openSeconds * 1e3, resumeSeconds * 1e3) +
        format("processing %.1f ns per frame (%.0fx real time at 44.1 kHz)", nsPerFrame, 1.0e9 / 44100.0 / nsPerFrame));
}
