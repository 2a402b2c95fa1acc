// Our module driven through every entry a host uses, with the stack pointer
// 4, 8 and 12 bytes past a 16-byte boundary at each call. Code that assumed
// more alignment than Windows hosts give would fault on its first aligned SSE
// access to the stack, and the crash fails the test.
#include "tests/module/LoadedModule.h"
#include "tests/module/RecordingHost.h"
#include "tests/stack-alignment/MisalignedCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The parameter is how many bytes past a 16-byte boundary the stack pointer sits at each call
// instruction.
class MisalignedStack : public ::testing::TestWithParam<int> {};

// Checks the call helper itself, so the module test below is known to run at the offset it claims.
TEST_P(MisalignedStack, CallsArriveAtTheRequestedOffset) {
    EXPECT_EQ(measuredCallOffset(GetParam()), GetParam());
}

TEST_P(MisalignedStack, TheModuleRunsEveryEntry) {
    const int offset = GetParam();
    LoadedModule module(QUORL_MODULE_PATH);
    ASSERT_TRUE(module.loaded()) << "cannot load " << QUORL_MODULE_PATH;
    const VstEntry entry = module.entry("VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    RecordingHost::reset();
    // VSTPluginMain takes the host callback as its only stack word and returns the AEffect pointer
    // in EAX, so the 32-bit result is reinterpreted as a pointer.
    auto* effect = reinterpret_cast<AEffect*>(
        callMisaligned(reinterpret_cast<const void*>(entry), {stackWord(&RecordingHost::callback)}, offset));
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->magic, kEffectMagic);

    // The dispatcher takes six stack words in this order; stackWord passes the float opt as its
    // bit pattern.
    const auto dispatch = [&](VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                              float opt = 0.0f) {
        return static_cast<VstIntPtr>(callMisaligned(
            reinterpret_cast<const void*>(effect->dispatcher),
            {stackWord(effect), stackWord(opcode), stackWord(index), stackWord(value), stackWord(ptr), stackWord(opt)},
            offset));
    };
    dispatch(effOpen);
    // The sample rate travels in the float argument and the block size in value.
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effSetBlockSize, 0, 256);
    char text[256];
    // Each parameter has its name and display text read, then gets its own value from 0.2 upward;
    // with 5 parameters, index 2 gets 0.2 + 0.6 * 2 / 5 = 0.44.
    for (VstInt32 i = 0; i < effect->numParams; ++i) {
        dispatch(effGetParamName, i, 0, text);
        dispatch(effGetParamDisplay, i, 0, text);
        callMisaligned(reinterpret_cast<const void*>(effect->setParameter),
                       {stackWord(effect), stackWord(i),
                        stackWord(0.2f + 0.6f * static_cast<float>(i) / static_cast<float>(effect->numParams))},
                       offset);
    }
    dispatch(effSetProgram, 0, 1);
    dispatch(effMainsChanged, 0, 1);

    const auto ins = static_cast<std::size_t>(effect->numInputs);
    const auto outs = static_cast<std::size_t>(effect->numOutputs);
    // 256 frames per channel, matching the block size given to effSetBlockSize.
    std::vector<std::vector<float>> input(ins, std::vector<float>(256));
    std::vector<std::vector<float>> output(outs, std::vector<float>(256));
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    for (auto& channel : input)
        inputs.push_back(channel.data());
    for (auto& channel : output)
        outputs.push_back(channel.data());
    bool heard = false;
    // Only the first 4 blocks carry a sine, with f counting frames across blocks. The rest are
    // silence, so whatever tail the module makes is also checked, and parameter 0 is changed to
    // 0.9 midway through at block 20.
    for (int block = 0; block < 40; ++block) {
        for (auto& channel : input)
            for (std::size_t f = 0; f < channel.size(); ++f)
                channel[f] = block < 4 ? 0.5f * std::sin(0.05f * static_cast<float>(block * 256 + f)) : 0.0f;
        if (block == 20)
            callMisaligned(reinterpret_cast<const void*>(effect->setParameter),
                           {stackWord(effect), stackWord(0), stackWord(0.9f)}, offset);
        callMisaligned(reinterpret_cast<const void*>(effect->processReplacing),
                       {stackWord(effect), stackWord(inputs.data()), stackWord(outputs.data()), stackWord(256)},
                       offset);
        // Every output sample must be finite in every block. heard records whether any sample in
        // the whole run was non-zero.
        for (const auto& channel : output) {
            ASSERT_TRUE(std::all_of(channel.begin(), channel.end(), [](float s) { return std::isfinite(s); }))
                << "block " << block;
            heard = heard || std::any_of(channel.begin(), channel.end(), [](float s) { return s != 0.0f; });
        }
    }
    EXPECT_TRUE(heard);
    // Processing is switched off before the effect is closed, the reverse of the set-up order.
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
}

// Runs both tests at offsets 4, 8 and 12.
INSTANTIATE_TEST_SUITE_P(BytesPastSixteen, MisalignedStack, ::testing::Values(4, 8, 12));

}  // namespace
