// The LV2 plug-in and the VST 2 module in one process, fed the same input,
// settings, parameter changes and MIDI in the middle of the render, give the
// same samples bit for bit. The calendar clock is pinned for the whole
// process (FixedClock.cpp, exported from this program), so both seed the
// springs' spread alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/lv2/Lv2TestHost.h"
#include "tests/module/ModuleCopy.h"
#include "tests/module/RecordingHost.h"

namespace {

constexpr double kRate = 48000.0;
constexpr std::int32_t kBlock = 256;
constexpr std::int32_t kBlocks = 400;

// One change to both formats before a block.
struct Change {
    std::int32_t block;
    std::int32_t parameter;  // -1: a MIDI control change instead
    float value;
    std::uint8_t controller;
    std::uint8_t data;
};

const Change kChanges[] = {
    {0, kDecay, 0.85f, 0, 0},
    {0, kOutputMix, 0.6f, 0, 0},
    {60, kDecay, 0.3f, 0, 0},
    {90, -1, 0.0f, 22, 100},  // Damp by its default controller
    {120, kSpringTension, 0.2f, 0, 0},
    {150, kKick, 0.7f, 0, 0},
    {151, kKick, 0.0f, 0, 0},
    {200, -1, 0.0f, 64, 127},  // a kick by the sustain pedal
    {260, kTimbre, 0.9f, 0, 0},
    {300, -1, 0.0f, 26, 10},  // HiPass
};

float inputSample(std::int32_t frame) {
    // A decaying tone burst every half second.
    const std::int32_t phase = frame % 24000;
    return static_cast<float>(0.5 * std::sin(phase * 0.07) * std::exp(-phase / 2000.0));
}

}  // namespace

TEST(Lv2SoundTest, SameSamplesAsTheVstModuleWithChangesMidRender) {
    // A copy, so its map file stays out of the build tree.
    ModuleCopy module;
    ASSERT_TRUE(module.loaded());
    RecordingHost::reset();
    AEffect* effect = module.entry("VSTPluginMain")(&RecordingHost::callback);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    Lv2TestHost lv2(kRate);
    ASSERT_TRUE(lv2.ok());
    lv2.activate();

    std::vector<float> in(kBlock);
    std::vector<float> vstOut(kBlock);
    std::int32_t differing = 0;
    double energy = 0.0;
    for (std::int32_t b = 0; b < kBlocks; ++b) {
        for (const Change& change : kChanges) {
            if (change.block != b) {
                continue;
            }
            if (change.parameter >= 0) {
                effect->setParameter(effect, change.parameter, change.value);
                lv2.control(change.parameter) = change.value;
            } else {
                VstMidiEvent midi{};
                midi.type = kVstMidiType;
                midi.byteSize = sizeof(midi);
                midi.midiData[0] = static_cast<char>(0xB0);
                midi.midiData[1] = static_cast<char>(change.controller);
                midi.midiData[2] = static_cast<char>(change.data);
                VstEvents events{};
                events.numEvents = 1;
                events.events[0] = reinterpret_cast<VstEvent*>(&midi);
                effect->dispatcher(effect, effProcessEvents, 0, 0, &events, 0.0f);
                lv2.addMidi(0xB0, change.controller, change.data);
            }
        }
        for (std::int32_t i = 0; i < kBlock; ++i) {
            in[static_cast<std::size_t>(i)] = inputSample(b * kBlock + i);
            lv2.input[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>(i)];
        }
        float* inputs[] = {in.data()};
        float* outputs[] = {vstOut.data()};
        effect->processReplacing(effect, inputs, outputs, kBlock);
        lv2.run(kBlock);
        for (std::int32_t i = 0; i < kBlock; ++i) {
            const float a = vstOut[static_cast<std::size_t>(i)];
            const float l = lv2.output[static_cast<std::size_t>(i)];
            differing += std::memcmp(&a, &l, sizeof(float)) != 0 ? 1 : 0;
            energy += static_cast<double>(a) * a;
        }
    }
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(differing, 0) << "of " << kBlock * kBlocks << " samples";
    EXPECT_GT(energy, 1.0) << "the render must not be silent";
}
