// Bad input from a host: control values out of range or not numbers, ports
// left unconnected, unusual sample rates, garbage on the atom input and a
// notify buffer too small. The output stays finite and nothing crashes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/lv2/Lv2TestHost.h"

namespace {

// This fits within the host's kMaxFrames of 4096 buffers.
constexpr std::uint32_t kFrames = 512;
constexpr std::int32_t kRuns = 40;

// A seeded generator gives each test the same noise, in [-1, 1), on every run.
void feed(Lv2TestHost& host, std::mt19937& random) {
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        host.input[i] = sample(random);
    }
}

::testing::AssertionResult finite(const std::vector<float>& out, std::uint32_t frames) {
    // Only the first frames samples are checked, and the first sample that is not finite or whose
    // magnitude exceeds 16 fails with its index.
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Values beyond the range are mapped as given, as in the VST 2
        // module: a mix of 2 may take the output beyond 1, but never far.
        if (!std::isfinite(out[i]) || std::fabs(out[i]) > 16.0f) {
            return ::testing::AssertionFailure() << "sample " << i << " is " << out[i];
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Lv2BadInputTest, ControlValuesOutOfRangeOrNotNumbers) {
    // The values are NaN, both infinities, huge magnitudes, values just outside [0, 1], and the
    // smallest denormal.
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), -1e30f, 1e30f, -0.5f, 2.0f,
                            std::numeric_limits<float>::denorm_min()};
    std::mt19937 random(1);
    for (const float value : values) {
        Lv2TestHost host(48000.0);
        ASSERT_TRUE(host.ok());
        host.activate();
        for (std::int32_t run = 0; run < kRuns; ++run) {
            // Every control at the bad value, then back to sane ones and again.
            for (std::int32_t p = 0; p < kNumParams; ++p) {
                // Every third run is at 0.5, so runs 0 and 1 are bad, run 2 is sane and run 3 is
                // bad again; the output must recover and stay finite across the switches.
                host.control(p) = run % 3 == 2 ? 0.5f : value;
            }
            feed(host, random);
            host.run(kFrames);
            ASSERT_TRUE(finite(host.output, kFrames)) << "control value " << value << ", run " << run;
        }
    }
}

// Each port is disconnected in turn before activation. kCount and 9999 lie past the plug-in's
// ports, and controller 21 moves Decay by default.
TEST(Lv2BadInputTest, PortsLeftUnconnected) {
    const std::uint32_t ports[] = {lv2ports::kAudioIn, lv2ports::kControlIn, lv2ports::kNotifyOut,
                                   lv2ports::kFirstControl + kDecay, lv2ports::kFirstControl + kKick,
                                   lv2ports::kCount, 9999};
    std::mt19937 random(2);
    for (const std::uint32_t port : ports) {
        Lv2TestHost host(48000.0);
        ASSERT_TRUE(host.ok());
        host.connect(port, nullptr);
        host.activate();
        host.addMidi(0xB0, 21, 90);
        feed(host, random);
        host.run(kFrames);
        EXPECT_TRUE(finite(host.output, kFrames)) << "port " << port;
    }
    // Without the output nothing is written anywhere.
    Lv2TestHost host(48000.0);
    ASSERT_TRUE(host.ok());
    host.connect(lv2ports::kAudioOut, nullptr);
    host.activate();
    host.run(kFrames);
    // And with no URID map the atom ports are simply ignored.
    Lv2TestHost unmapped(48000.0, false);
    ASSERT_TRUE(unmapped.ok());
    unmapped.activate();
    unmapped.addMidi(0xB0, 21, 90);
    feed(unmapped, random);
    unmapped.run(kFrames);
    EXPECT_TRUE(finite(unmapped.output, kFrames));
}

TEST(Lv2BadInputTest, UnusualSampleRates) {
    const double rates[] = {0.0, -44100.0, 1.0, 8000.0, 384000.0, std::numeric_limits<double>::quiet_NaN()};
    std::mt19937 random(3);
    for (const double rate : rates) {
        // Instantiation must still succeed at zero, negative and NaN rates.
        Lv2TestHost host(rate);
        ASSERT_TRUE(host.ok()) << "rate " << rate;
        host.activate();
        // Kick stays at 1 for all runs, so the springs are excited at every rate.
        host.control(kKick) = 1.0f;
        for (std::int32_t run = 0; run < kRuns; ++run) {
            feed(host, random);
            host.run(kFrames);
            ASSERT_TRUE(finite(host.output, kFrames)) << "rate " << rate;
        }
    }
}

TEST(Lv2BadInputTest, GarbageOnTheAtomInput) {
    std::mt19937 random(4);
    std::uniform_int_distribution<int> byte(0, 255);
    Lv2TestHost host(48000.0);
    ASSERT_TRUE(host.ok());
    host.activate();
    const Lv2Urids& ids = host.urids();
    const LV2_URID types[] = {ids.midiEvent,   ids.atomObject,  ids.atomBlank,      ids.atomInt, ids.learnStart,
                              ids.atomVector, ids.atomSequence, host.map("urn:x"), 0};
    for (std::int32_t run = 0; run < 400; ++run) {
        // This gives 0 to 11 events per run. Each is at most 16+95 bytes, padded to 112, so 12 of
        // them after the 16-byte header fit easily in the 8192-byte input.
        const std::int32_t events = byte(random) % 12;
        for (std::int32_t e = 0; e < events; ++e) {
            std::uint8_t body[96];
            for (auto& b : body) {
                b = static_cast<std::uint8_t>(byte(random));
            }
            // Our own message types with random properties, or anything else.
            if (byte(random) % 2 == 0 && sizeof(body) >= 8) {
                const LV2_URID otype = std::array<LV2_URID, 4>{ids.learnStart, ids.bindingClear, ids.learnCancel,
                                                              ids.stateRequest}[byte(random) % 4];
                std::memcpy(body + 4, &otype, sizeof(otype));
            }
            // The size ranges from 0 to 95, so a body may be cut short anywhere, even inside its
            // own header.
            const std::uint32_t size = static_cast<std::uint32_t>(byte(random)) % sizeof(body);
            host.addEvent(types[static_cast<std::size_t>(byte(random)) % std::size(types)], body, size);
        }
        // One run in three offers only 0 to 63 bytes of notify room, which can be too small for a
        // single report.
        host.setNotifyCapacity(static_cast<std::uint32_t>(byte(random) % 3 == 0 ? byte(random) % 64 : 4096));
        host.run(kFrames);
        ASSERT_TRUE(finite(host.output, kFrames)) << "run " << run;
    }
}

TEST(Lv2BadInputTest, MessagesNamingNoParameterChangeNothing) {
    Lv2TestHost host(48000.0);
    ASSERT_TRUE(host.ok());
    host.activate();
    const Lv2Urids& ids = host.urids();
    // kNumParams is one past the last valid index, so none of these three names a parameter.
    for (const std::int32_t index : {999, -3, static_cast<int>(kNumParams)}) {
        host.addMessage(ids.learnStart, index);
        host.addMessage(ids.bindingClear, index);
    }
    // The learn state checked below is the one reported in this single run.
    host.addMessage(ids.stateRequest);
    host.run(kFrames);
    std::array<std::int32_t, kNumParams> bindings{};
    bool learning = true;
    ASSERT_TRUE(host.learnReport(learning, bindings));
    EXPECT_FALSE(learning);
    // These are the default controllers, so no learn or clear with a bad index changed a binding.
    EXPECT_EQ(bindings, (std::array<std::int32_t, kNumParams>{20, 21, 22, 23, 24, 25, 26, 27, 28, 64}));
}
