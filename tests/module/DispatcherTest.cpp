// Every opcode's answer through the record's dispatcher, as a host sees it.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "tests/module/ModuleFixture.h"

namespace {

using DispatcherTest = ModuleFixture;

// The byte each Scratch starts with, so any byte that differs afterwards was written by the
// effect.
constexpr unsigned char kFill = 0x5A;

// A buffer the effect has no business writing into.
struct Scratch {
    // Bytes 0 to 254 hold kFill and byte 255 holds 0.
    Scratch() {
        bytes.fill(kFill);
        bytes.back() = 0;  // so that a text request reads a terminated text
    }
    // True only when bytes 0 to 254 still hold kFill and the last byte is still 0. One changed
    // byte anywhere fails it, even a single stray terminator.
    bool untouched() const {
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
            if (bytes[i] != kFill) {
                return false;
            }
        }
        return bytes.back() == 0;
    }
    // 256 bytes is more than any text limit tested below, whose largest is 64. An overrun
    // therefore lands inside the buffer, where it can be seen.
    std::array<unsigned char, 256> bytes;
};

// Opcodes that write into ptr, destroy the instance, need a real record
// behind ptr or take ptr for a window; each has its own test below.
bool sweptSeparately(VstInt32 opcode) {
    // Each listed opcode returns true and is left out of the sweep. Every other value returns
    // false and is swept, including negative values and values far past 127.
    switch (opcode) {
        case effClose:
        case effEditGetRect:
        case effEditOpen:
        case effSetProgramName:
        case effGetProgramName:
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
        case effProcessEvents:
        case effGetProgramNameIndexed:
        case effGetInputProperties:
        case effGetOutputProperties:
        case effGetEffectName:
        case effGetVendorString:
        case effGetProductString:
        case effGetSpeakerArrangement:
            return true;
        default:
            return false;
    }
}

// Calls each swept opcode with index 0, value kValue and a Scratch as ptr. Each call must return
// its entry in answers, or 0 if it has none, and must leave the Scratch untouched.
TEST_F(DispatcherTest, EveryOtherOpcodeAnswersItsDefault) {
    // Nonzero, so an opcode that echoes its value can be told apart from one that answers 0.
    // effSetTotalSampleToProcess is expected to return exactly this 4096.
    constexpr VstIntPtr kValue = 4096;
    // Everything not listed answers 0; the index 0 and value 4096 are the arguments.
    const std::map<VstInt32, VstIntPtr> answers = {
        {effIdentify, 0x4E764566},
        {effCanBeAutomated, 1},
        {effGetPlugCategory, 1},
        {effGetVendorVersion, 1010},
        {effCanDo, -1},
        {effGetVstVersion, 2400},
        {effGetCurrentMidiProgram, -1},
        {effSetTotalSampleToProcess, kValue},
        {effGetNumMidiInputChannels, 1},
        {effSetEditKnobMode, 1},
    };
    // Extreme and negative opcodes are swept too, so an out-of-range opcode must give the same
    // default answer 0 as an unknown one.
    std::vector<VstInt32> opcodes = {INT_MIN, -100, -2, -1, 1000, INT_MAX};
    for (VstInt32 opcode = 0; opcode < 128; ++opcode) {
        opcodes.push_back(opcode);
    }
    for (VstInt32 opcode : opcodes) {
        if (sweptSeparately(opcode)) {
            continue;
        }
        // A fresh Scratch for each opcode, so a stray write is blamed on the opcode that made it.
        Scratch scratch;
        const auto known = answers.find(opcode);
        // For example, effGetVendorVersion expects 1010, and an opcode missing from the map
        // expects 0.
        const VstIntPtr expected = known != answers.end() ? known->second : 0;
        EXPECT_EQ(dispatch(opcode, 0, kValue, scratch.bytes.data(), 0.0f), expected) << "opcode " << opcode;
        EXPECT_TRUE(scratch.untouched()) << "opcode " << opcode << " wrote into ptr";
    }
    // No call in the whole sweep may send an automation request to the host.
    EXPECT_EQ(RecordingHost::count(audioMasterAutomate), 0);
}

// effEditGetRect answers 1 and stores a rectangle pointer into the ERect* that ptr points to. The
// panel is 480 wide and 160 high, with its corner at 0,0.
TEST_F(DispatcherTest, EditorRequestsReachThePanel) {
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 160);
    EXPECT_EQ(rect->right, 480);
    // Without a parent window the panel is built but shows nowhere.
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
    // Idle answers 0 whether the panel is open or already closed, so a host may keep idling after
    // closing the editor.
    EXPECT_EQ(dispatch(effEditIdle), 0);
    EXPECT_EQ(dispatch(effEditClose), 0);
    EXPECT_EQ(dispatch(effEditIdle), 0);
}

// It answers 1 even for -1 and 10, which lie outside the ten parameters, so the index is not
// checked.
TEST_F(DispatcherTest, EveryParameterCanBeAutomated) {
    for (VstInt32 index : {0, 9, 10, -1}) {
        EXPECT_EQ(dispatch(effCanBeAutomated, index), 1) << index;
    }
}

// Each case writes into a fresh Scratch and must leave every byte from limit up to the last byte
// at kFill. For example, a limit of 9 fits "0.500000" (8 characters) plus its terminator. The
// parameter text opcodes answer 0, and the name and string opcodes answer 1.
TEST_F(DispatcherTest, TextAnswersKeepToTheirLimits) {
    struct Case {
        VstInt32 opcode;
        VstInt32 index;
        std::size_t limit;  // bytes the effect may write, terminator included
        const char* text;
        VstIntPtr result;
    };
    const Case cases[] = {
        {effGetParamName, 4, 32, "SpringTension", 0},
        {effGetParamName, 9, 32, "Kick", 0},
        {effGetParamLabel, 0, 8, "", 0},
        {effGetParamDisplay, 0, 9, "0.500000", 0},
        {effGetParamDisplay, 9, 9, "0.000000", 0},
        {effGetProgramName, 0, 24, "Spring Reverb Quorl", 0},
        {effGetProgramNameIndexed, 0, 24, "Spring Reverb Quorl", 1},
        {effGetEffectName, 0, 32, "Quorl", 1},
        {effGetVendorString, 0, 64, "Ferrowind Audio", 1},
        {effGetProductString, 0, 64, "Quorl", 1},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        EXPECT_EQ(dispatch(c.opcode, c.index, 0, scratch.bytes.data()), c.result) << "opcode " << c.opcode;
        EXPECT_STREQ(reinterpret_cast<const char*>(scratch.bytes.data()), c.text) << "opcode " << c.opcode;
        // The loop starts at limit and stops before the last byte, which Scratch keeps at 0.
        // ASSERT ends the whole test at the first overrun instead of reporting every byte.
        for (std::size_t i = c.limit; i + 1 < scratch.bytes.size(); ++i) {
            ASSERT_EQ(scratch.bytes[i], kFill) << "opcode " << c.opcode << " wrote past " << c.limit << " bytes";
        }
    }
}

// Buffers start as "x", so an opcode that writes nothing fails the comparison. Index 10, one past
// the last parameter, must still write an empty text.
TEST_F(DispatcherTest, ParameterNamesAndLabels) {
    const char* const names[] = {"InputVolume", "Decay",  "Damp",   "Dispersion", "SpringTension",
                                 "Timbre",      "HiPass", "LoPass", "OutputMix",  "Kick"};
    for (VstInt32 i = 0; i < 10; ++i) {
        char name[64] = "x";
        char label[64] = "x";
        dispatch(effGetParamName, i, 0, name);
        dispatch(effGetParamLabel, i, 0, label);
        EXPECT_STREQ(name, names[i]);
        EXPECT_STREQ(label, "");
    }
    char text[64] = "x";
    dispatch(effGetParamName, 10, 0, text);
    EXPECT_STREQ(text, "");
}

// Each opcode that takes a pointer is sent a null ptr and must return. effEditOpen and
// effProcessEvents still answer 1, and effCanDo answers -1.
TEST_F(DispatcherTest, NullBuffersAreNotTouched) {
    struct Case {
        VstInt32 opcode;
        VstIntPtr result;
    };
    const Case cases[] = {
        {effSetProgramName, 0},
        {effGetProgramName, 0},
        {effGetParamLabel, 0},
        {effGetParamDisplay, 0},
        {effGetParamName, 0},
        {effEditGetRect, 0},
        {effEditOpen, 1},  // a panel without a window
        {effGetChunk, 0},
        {effSetChunk, 0},
        {effProcessEvents, 1},
        {effString2Parameter, 0},
        {effGetProgramNameIndexed, 0},
        {effGetInputProperties, 0},
        {effGetOutputProperties, 0},
        {effGetEffectName, 0},
        {effGetVendorString, 0},
        {effGetProductString, 0},
        {effCanDo, -1},
        {effGetSpeakerArrangement, 0},
        {effShellGetNextPlugin, 0},
        {effGetMidiKeyName, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dispatch(c.opcode, 0, 0, nullptr), c.result) << "opcode " << c.opcode;
    }
    // A normal call afterwards shows the instance still works, and that the null effSetProgramName
    // left the program name as it was.
    char name[64] = {};
    dispatch(effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Spring Reverb Quorl");
}

// Only three exact strings answer 1, and case matters. A prefix, a string one character longer,
// the same text in another case or the empty string each answer -1.
TEST_F(DispatcherTest, CanDoAnswersOneOrMinusOne) {
    const std::map<std::string, VstIntPtr> cases = {
        {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1},
        {"receiveVstTimeInfo", 1},
        {"ReceiveVstEvents", -1},
        {"RECEIVEVSTEVENTS", -1},
        {"receiveVstEvent", -1},
        {"receiveVstEventsX", -1},
        {"sendVstEvents", -1},
        {"sendVstMidiEvent", -1},
        {"bypass", -1},
        {"midiProgramNames", -1},
        {"offline", -1},
        {"", -1},
    };
    for (const auto& [text, answer] : cases) {
        // Copied into a std::string so the effect is given a writable, terminated char* as ptr.
        std::string copy = text;
        EXPECT_EQ(dispatch(effCanDo, 0, 0, copy.data()), answer) << '"' << text << '"';
    }
}

// Every index below 2 is answered, including -1 and INT_MIN, so only an upper bound is checked.
// Pins 2 and 100 answer 0 and leave every byte of the record as it was filled.
TEST_F(DispatcherTest, PinPropertiesForPinsBelowTwo) {
    struct Case {
        VstInt32 index;
        bool answered;
    };
    for (VstInt32 opcode : {effGetInputProperties, effGetOutputProperties}) {
        for (const Case& c :
             {Case{0, true}, Case{1, true}, Case{-1, true}, Case{INT_MIN, true}, Case{2, false}, Case{100, false}}) {
            VstPinProperties pin;
            // Filling the record with kFill and keeping a copy lets the test see exactly which
            // bytes the effect wrote.
            std::memset(&pin, kFill, sizeof(pin));
            VstPinProperties before;
            std::memcpy(&before, &pin, sizeof(pin));
            EXPECT_EQ(dispatch(opcode, c.index, 0, &pin), c.answered ? 1 : 0)
                << "opcode " << opcode << " pin " << c.index;
            if (!c.answered) {
                EXPECT_EQ(std::memcmp(&pin, &before, sizeof(pin)), 0);
                continue;
            }
            EXPECT_STREQ(pin.label, "Quorl");
            EXPECT_STREQ(pin.shortLabel, "Quorl");
            EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
            // arrangementType and the future bytes keep their fill, so of the record's fields only
            // label, shortLabel and flags are written.
            EXPECT_EQ(pin.arrangementType, before.arrangementType);
            EXPECT_EQ(std::memcmp(pin.future, before.future, sizeof(pin.future)), 0);
            // label holds 64 bytes. Its last byte keeping the fill shows the name was copied up to
            // its terminator and not padded to full length.
            EXPECT_EQ(static_cast<unsigned char>(pin.label[63]), kFill) << "label written past its text";
        }
    }
}

// Both value and ptr carry the address of a VstSpeakerArrangement pointer, and the effect must set
// both pointers to null and answer 0. Each pointer starts at dummy, so a null afterwards can only
// come from the effect.
TEST_F(DispatcherTest, SpeakerArrangementIsClearedThroughBothPointers) {
    int dummy = 0;
    auto* input = reinterpret_cast<VstSpeakerArrangement*>(&dummy);
    auto* output = reinterpret_cast<VstSpeakerArrangement*>(&dummy);
    EXPECT_EQ(dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&input), &output), 0);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);
}

// A zeroed VstEvents, holding no events, still answers 1.
TEST_F(DispatcherTest, EmptyEventListIsAccepted) {
    VstEvents events{};
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &events), 1);
}

// Value 0 suspends and asks nothing of the host. 1 and -7 each resume, and each resume asks for
// MIDI again, so the count grows by exactly two.
TEST_F(DispatcherTest, MainsChangedResumesOnAnyNonzeroValue) {
    const int before = RecordingHost::count(audioMasterWantMidi);
    EXPECT_EQ(dispatch(effMainsChanged, 0, 0), 0);
    EXPECT_EQ(RecordingHost::count(audioMasterWantMidi), before) << "suspend asks nothing";
    EXPECT_EQ(dispatch(effMainsChanged, 0, 1), 0);
    EXPECT_EQ(dispatch(effMainsChanged, 0, -7), 0);
    EXPECT_EQ(RecordingHost::count(audioMasterWantMidi), before + 2);
}

}  // namespace
