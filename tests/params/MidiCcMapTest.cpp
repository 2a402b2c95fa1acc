/*
 * Checks MidiCcMap one behaviour at a time: defaults taken from kParameterInfo, the 0..127 to 0..1
 * value scale, which MIDI messages reach a parameter, learning, clearing and out-of-range indices.
 * Each test builds a fresh map. run() feeds messages through processMessage with record() as the
 * sink, so the returned Calls list holds every (index, value) the map emitted, in order, and an
 * empty list means nothing changed.
 */
#include "params/MidiCcMap.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "params/ParameterInfo.h"

namespace {

using Call = std::pair<std::int32_t, float>;
using Calls = std::vector<Call>;

void record(void* context, std::int32_t index, float value) {
    // The context is the Calls vector run() passes in, so calls keep their emission order.
    static_cast<Calls*>(context)->emplace_back(index, value);
}

// Single-precision 1/127 as the controller scale, product rounded to single.
float expectedValue(int data) {
    // For 127 the product is about 0.9999999963, which rounds to 1.0f.
    return static_cast<float>(data * 0.007874015718698502);
}

struct Message {
    int status;
    int data1;
    int data2;
};

Calls run(MidiCcMap& map, std::initializer_list<Message> messages) {
    Calls calls;
    for (const Message& m : messages) {
        map.processMessage(static_cast<std::uint8_t>(m.status), static_cast<std::uint8_t>(m.data1),
                           static_cast<std::uint8_t>(m.data2), record, &calls);
    }
    return calls;
}

TEST(MidiCcMap, StartsWithTableDefaultsAndNoLearn) {
    MidiCcMap map;
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(map.binding(i), kParameterInfo[i].defaultCc);
    }
    // Indices outside 0..kNumParams-1 read as 0, the same value a cleared binding has.
    EXPECT_EQ(map.binding(-1), 0);
    EXPECT_EQ(map.binding(kNumParams), 0);
    EXPECT_FALSE(map.isLearning());
    EXPECT_EQ(map.learnTarget(), -1);
}

TEST(MidiCcMap, ControllerValueScale) {
    EXPECT_EQ(MidiCcMap::controllerValue(0), 0.0f);
    EXPECT_EQ(MidiCcMap::controllerValue(127), 1.0f);
    EXPECT_FLOAT_EQ(MidiCcMap::controllerValue(64), 0.503937f);
    for (int d = 0; d <= 127; ++d) {
        EXPECT_EQ(MidiCcMap::controllerValue(d), expectedValue(d)) << d;
    }
}

TEST(MidiCcMap, ControlChangeOnEveryChannelSetsTheBoundParameter) {
    for (int channel = 0; channel < 16; ++channel) {
        MidiCcMap map;
        // Controller 20 is InputVolume's default, and value 127 scales to exactly 1.0f.
        EXPECT_EQ(run(map, {{0xB0 | channel, 20, 127}}), (Calls{{kInputVolume, 1.0f}})) << channel;
    }
}

struct IgnoredCase {
    const char* what;
    Message message;
};

// Each message would set InputVolume (bound to its controller) and complete a
// pending learn if it were taken as a control change.
TEST(MidiCcMap, MessagesThatAreNotParameterControlChangesChangeNothing) {
    const IgnoredCase cases[] = {
        {"note on", {0x90, 20, 100}},
        {"note off", {0x80, 20, 100}},
        {"pitch bend", {0xE0, 20, 100}},
        {"system exclusive status", {0xF0, 20, 100}},
        {"system reset", {0xFF, 20, 100}},
        {"data byte as status", {0x30, 20, 100}},
        {"controller 0", {0xB0, 0, 100}},
        {"all sound off", {0xB0, 120, 100}},
        {"reset all controllers", {0xB0, 121, 100}},
        {"all notes off", {0xB0, 123, 100}},
        {"controller byte with top bit", {0xB0, 0x80 | 20, 100}},
        {"value byte with top bit", {0xB0, 20, 0x80}},
    };
    for (const IgnoredCase& c : cases) {
        MidiCcMap map;
        // Binding InputVolume to the case's own controller byte makes any accepted message show up
        // as a call; Decay keeping its default 21 shows the learn did not complete.
        map.setBinding(kInputVolume, c.message.data1);
        map.startLearn(kDecay);
        EXPECT_TRUE(run(map, {c.message}).empty()) << c.what;
        EXPECT_TRUE(map.isLearning()) << c.what;
        EXPECT_EQ(map.binding(kDecay), 21) << c.what;
    }
}

TEST(MidiCcMap, ChannelModeControllerLocalControlIsAccepted) {
    MidiCcMap map;
    map.setBinding(kDispersion, 122);
    // Controller 122 is in the same 120..127 block as the ignored ones above, yet it drives a
    // parameter; status 0xB3 also uses a channel other than the first.
    EXPECT_EQ(run(map, {{0xB3, 122, 64}}), (Calls{{kDispersion, expectedValue(64)}}));
}

TEST(MidiCcMap, LearnBindsAndAppliesTheSameEvent) {
    MidiCcMap map;
    map.startLearn(kDecay);
    EXPECT_TRUE(map.isLearning());
    EXPECT_EQ(map.learnTarget(), kDecay);

    EXPECT_EQ(run(map, {{0xB0, 7, 100}}), (Calls{{kDecay, expectedValue(100)}}));
    EXPECT_FALSE(map.isLearning());
    EXPECT_EQ(map.binding(kDecay), 7);

    // The old default controller no longer drives Decay.
    EXPECT_EQ(run(map, {{0xB5, 7, 10}, {0xB0, 21, 10}}), (Calls{{kDecay, expectedValue(10)}}));
}

TEST(MidiCcMap, ControllerBoundTwiceSetsBothInIndexOrder) {
    MidiCcMap map;
    map.startLearn(kDamp);
    // Controller 20 stays on InputVolume while the learn adds it to Damp, so one message sets
    // both, InputVolume first.
    EXPECT_EQ(run(map, {{0xB0, 20, 127}}), (Calls{{kInputVolume, 1.0f}, {kDamp, 1.0f}}));
}

TEST(MidiCcMap, ClearedCancelledAndRetargetedLearn) {
    MidiCcMap map;
    map.clearBinding(kInputVolume);
    EXPECT_TRUE(run(map, {{0xB0, 20, 1}}).empty());

    map.startLearn(kSpringTension);
    map.cancelLearn();
    map.startLearn(kHiPass);
    map.startLearn(kTimbre);  // replaces the pending target
    // Only the first message completes the learn; controller 31 is bound to nothing and gives no
    // call.
    EXPECT_EQ(run(map, {{0xB0, 30, 2}, {0xB0, 31, 3}}), (Calls{{kTimbre, expectedValue(2)}}));
    EXPECT_EQ(map.binding(kInputVolume), 0);
    // Cancelled and replaced learn targets keep their defaults.
    EXPECT_EQ(map.binding(kSpringTension), 24);
    EXPECT_EQ(map.binding(kHiPass), 26);
    EXPECT_EQ(map.binding(kTimbre), 30);
}

TEST(MidiCcMap, OutOfRangeIndicesNeverTouchTheMap) {
    MidiCcMap map;
    // None of these indices may start a learn or change a binding; the loop below checks that all
    // entries kept their defaults.
    for (std::int32_t index : {std::int32_t{-1}, std::int32_t{kNumParams}, std::int32_t{1 << 30}}) {
        map.startLearn(index);
        EXPECT_FALSE(map.isLearning());
        map.setBinding(index, 5);
        map.clearBinding(index);
    }
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(map.binding(i), kParameterInfo[i].defaultCc);
    }
}

TEST(MidiCcMap, LearnWithoutSinkStillBinds) {
    MidiCcMap map;
    map.startLearn(kKick);
    // A null sink and context are accepted, and the learn still binds controller 20.
    map.processMessage(0xB0, 20, 127, nullptr, nullptr);
    EXPECT_EQ(map.binding(kKick), 20);
    EXPECT_FALSE(map.isLearning());
}

}  // namespace
