// MIDI on one thread, the editor's learn commands on another and the
// editor's display reads on a third, as a host may run them. Meant for
// ThreadSanitizer; the checks also catch values outside their ranges.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <thread>

#include "params/MidiCcMap.h"

namespace {

// Counters the sink shares with the MIDI thread; the test reads them only after the threads have
// joined.
struct SinkState {
    // The sink stores each float's exact bits through bit_cast so the value can live in an atomic
    // integer.
    std::atomic<std::uint32_t> lastValueBits{0};
    std::atomic<int> calls{0};
    std::atomic<int> bad{0};
};

void sink(void* context, std::int32_t index, float value) {
    auto* state = static_cast<SinkState*>(context);
    // The negated range test also counts NaN as bad, because every comparison with NaN is false.
    if (!isParameterIndex(index) || !(value >= 0.0f && value <= 1.0f)) {
        state->bad.fetch_add(1, std::memory_order_relaxed);
    }
    state->lastValueBits.store(std::bit_cast<std::uint32_t>(value), std::memory_order_relaxed);
    state->calls.fetch_add(1, std::memory_order_relaxed);
}

TEST(MidiCcMapStress, ThreeThreadsShareTheMap) {
    MidiCcMap map;
    SinkState state;
    std::atomic<bool> stop{false};
    std::atomic<int> badReads{0};

    std::thread midi([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            // Sends controllers 0, 3, ..., 126, each on channel c & 15 with value c, so every
            // value is 0..127; for example c = 21 sends status 0xB5, controller 21, value 21.
            for (int c = 0; c < 128; c += 3) {
                map.processMessage(static_cast<std::uint8_t>(0xB0 | (c & 15)), static_cast<std::uint8_t>(c),
                                   static_cast<std::uint8_t>(c), sink, &state);
            }
        }
    });
    std::thread editor([&] {
        // Walks every parameter index in turn; every third learn is cancelled and every fourth
        // pass clears another parameter's binding, so targets and bindings keep changing under the
        // MIDI thread.
        for (std::int32_t i = 0; !stop.load(std::memory_order_relaxed); i = (i + 1) % kNumParams) {
            map.startLearn(i);
            if (i % 3 == 0) {
                map.cancelLearn();
            }
            if (i % 4 == 0) {
                map.clearBinding((i + 5) % kNumParams);
            }
        }
    });
    std::thread display([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            const bool learning = map.isLearning();
            const std::int32_t target = map.learnTarget();
            if (learning && !isParameterIndex(target)) {
                badReads.fetch_add(1, std::memory_order_relaxed);
            }
            for (std::int32_t i = 0; i < kNumParams; ++i) {
                const std::int32_t cc = map.binding(i);
                // Cleared bindings read as 0 and learned ones take a controller byte, so every
                // reading is expected within 0..127.
                if (cc < 0 || cc > 127) {
                    badReads.fetch_add(1, std::memory_order_relaxed);
                }
            }
        }
    });

    std::this_thread::sleep_for(std::chrono::seconds(2));
    // The threads poll with relaxed loads; the joins below make their counters visible to the
    // checks.
    stop.store(true);
    midi.join();
    editor.join();
    display.join();
    EXPECT_EQ(state.bad.load(), 0);
    EXPECT_EQ(badReads.load(), 0);
    // Over the two seconds at least one message must have reached a bound parameter.
    EXPECT_GT(state.calls.load(), 0);
}

}  // namespace
