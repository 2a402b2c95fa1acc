/*
 * Declares the plain records, calling-convention macro, function-pointer types and integer codes
 * that a host and an effect exchange as raw memory and raw numbers. Both sides must agree on every
 * offset and every value, so the records hold only fixed-width integers, floats, pointers and char
 * arrays. The static_asserts pin the record layout for both 4-byte and 8-byte pointers, and the
 * enumerations use VstInt32 or unsigned char as their underlying type so they have the width the
 * records use. Function pointers stored in AEffect are called through the types declared here, all
 * with the VSTCALLBACK convention.
 */
#pragma once
// Binary interface between a VST 2.4 host and an effect module: the effect
// record, the callback types, the opcodes and the event/pin records. Shared
// by the plug-in and by our own host tool, so it carries no plug-in logic.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
// On Windows both sides must use the same calling convention for every pointer through this
// interface; elsewhere the platform default is used and the macro expands to nothing.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// The callback types below take AEffect* before the record itself is defined.
struct AEffect;

using VstInt32 = std::int32_t;
using VstIntPtr = std::intptr_t;

using audioMasterCallback = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                    void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(VSTCALLBACK*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                      void* ptr, float opt);
using AEffectProcessProc = void(VSTCALLBACK*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(VSTCALLBACK*)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
using AEffectSetParameterProc = void(VSTCALLBACK*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float(VSTCALLBACK*)(AEffect* effect, VstInt32 index);

// Four characters packed with the first in the most significant byte.
constexpr VstInt32 fourCharId(char a, char b, char c, char d) {
    // Each char goes through unsigned char first, so a char with its top bit set does not
    // sign-extend into the upper bytes. The shifts happen in uint32_t to avoid signed overflow.
    // For example, fourCharId('A','B','C','D') gives 0x41424344.
    return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// The value an effect record carries in magic, with 'V' in the most significant byte.
constexpr VstInt32 kEffectMagic = fourCharId('V', 's', 't', 'P');

// The order and types of the fields are the layout itself: moving, resizing or inserting a field
// shifts every later offset and breaks the asserts below.
struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // deprecated accumulating entry
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

// The record must match the layout hosts were compiled against, for both pointer sizes.
static_assert(offsetof(AEffect, magic) == 0);
// magic is 4 bytes but is padded to pointer alignment, so dispatcher sits at 8 with 64-bit
// pointers and at 4 with 32-bit pointers.
static_assert(offsetof(AEffect, dispatcher) == sizeof(void*));
// Four function pointers follow magic, so numPrograms is at 40 with 64-bit pointers and 20 with
// 32-bit pointers. flags follows four 32-bit counts, 16 bytes later.
static_assert(offsetof(AEffect, numPrograms) == 5 * sizeof(void*));
static_assert(offsetof(AEffect, flags) == 5 * sizeof(void*) + 16);
// With 64-bit pointers flags ends at 60 and resvd1 is padded to 64. With 32-bit pointers no
// padding is needed, so resvd1 sits at 40.
static_assert(sizeof(void*) == 4 ? offsetof(AEffect, resvd1) == 40 : offsetof(AEffect, resvd1) == 64);
static_assert(sizeof(void*) == 4 ? offsetof(AEffect, initialDelay) == 48 : offsetof(AEffect, initialDelay) == 80);
static_assert(sizeof(void*) == 4 ? offsetof(AEffect, ioRatio) == 60 : offsetof(AEffect, ioRatio) == 92);
// ioRatio ends at 96 with 64-bit pointers, which is already 8-aligned, so object follows it with
// no padding.
static_assert(sizeof(void*) == 4 ? offsetof(AEffect, object) == 64 : offsetof(AEffect, object) == 96);
static_assert(sizeof(void*) == 4 ? offsetof(AEffect, uniqueID) == 72 : offsetof(AEffect, uniqueID) == 112);
static_assert(sizeof(void*) == 4 ? offsetof(AEffect, processReplacing) == 80
                                 : offsetof(AEffect, processReplacing) == 120);
static_assert(sizeof(void*) == 4 ? offsetof(AEffect, future) == 88 : offsetof(AEffect, future) == 136);
// With 64-bit pointers future starts at 136 and 136 + 56 = 192. With 32-bit pointers it starts at
// 88 and 88 + 56 = 144.
static_assert(sizeof(AEffect) == (sizeof(void*) == 4 ? 144 : 192));

// Single-bit values OR-ed into AEffect::flags. CPlugin sets effFlagsCanReplacing and
// effFlagsNoSoundInStop, and tests effFlagsIsSynth in resume.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Requests the host sends to the effect.
enum AEffectOpcodes : VstInt32 {
    // Values are implicit from effOpen = 0, so an entry's position is its value. Inserting or
    // removing an entry renumbers every later opcode.
    effOpen = 0,
    effClose,
    effSetProgram,
    effGetProgram,
    effSetProgramName,
    effGetProgramName,
    effGetParamLabel,
    effGetParamDisplay,
    effGetParamName,
    effGetVu,
    effSetSampleRate,
    effSetBlockSize,
    effMainsChanged,
    effEditGetRect,
    effEditOpen,
    effEditClose,
    effEditDraw,
    effEditMouse,
    effEditKey,
    effEditIdle,
    effEditTop,
    effEditSleep,
    effIdentify,
    effGetChunk,
    effSetChunk,
    effProcessEvents,  // 25
    effCanBeAutomated,
    effString2Parameter,
    effGetNumProgramCategories,  // deprecated
    effGetProgramNameIndexed,
    effCopyProgram,         // deprecated
    effConnectInput,        // deprecated
    effConnectOutput,       // deprecated
    effGetInputProperties,  // 33
    effGetOutputProperties,
    effGetPlugCategory,
    effGetCurrentPosition,    // deprecated
    effGetDestinationBuffer,  // deprecated
    effOfflineNotify,         // 38
    effOfflinePrepare,
    effOfflineRun,
    effProcessVarIo,
    effSetSpeakerArrangement,
    effSetBlockSizeAndSampleRate,  // deprecated, 43
    effSetBypass,
    effGetEffectName,
    effGetErrorText,     // deprecated
    effGetVendorString,  // 47
    effGetProductString,
    effGetVendorVersion,
    effVendorSpecific,
    effCanDo,
    effGetTailSize,
    effIdle,                    // deprecated, 53
    effGetIcon,                 // deprecated
    effSetViewPosition,         // deprecated
    effGetParameterProperties,  // 56
    effKeysRequired,            // deprecated
    effGetVstVersion,           // 58
    effEditKeyDown,
    effEditKeyUp,
    effSetEditKnobMode,
    effGetMidiProgramName,
    effGetCurrentMidiProgram,
    effGetMidiProgramCategory,
    effHasMidiProgramsChanged,
    effGetMidiKeyName,
    effBeginSetProgram,
    effEndSetProgram,
    effGetSpeakerArrangement,  // 69
    effShellGetNextPlugin,
    effStartProcess,
    effStopProcess,
    effSetTotalSampleToProcess,
    effSetPanLaw,
    effBeginLoadBank,
    effBeginLoadProgram,
    effSetProcessPrecision,
    effGetNumMidiInputChannels,
    effGetNumMidiOutputChannels,  // 79
};
// Fails to compile if the list gains or loses entries overall, but not if one entry is added and
// another removed.
static_assert(effGetNumMidiOutputChannels == 79);

// Requests the effect sends to the host.
enum AudioMasterOpcodes : VstInt32 {
    // Values are explicit because the list skips the codes that are not used here.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// CPlugin answers kPlugCategEffect.
enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
};

constexpr int kVstMaxParamStrLen = 8;
constexpr int kVstMaxProgNameLen = 24;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxProductStrLen = 64;

// Event lists (effProcessEvents).
enum VstEventTypes : VstInt32 {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// A generic header for any event. Readers check type and then reinterpret the record, as
// CPlugin::processEvents does with VstMidiEvent. The asserts below keep both records at 32 bytes
// with the same four leading fields.
struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

// Callers index events up to numEvents, beyond the declared two entries.
struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];  // really numEvents entries
};

struct VstMidiEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(sizeof(VstEvent) == 32);
// reserved is pointer-sized and aligned after the 4-byte count, so the pointer array starts at 16
// with 64-bit pointers or at 8 with 32-bit pointers.
static_assert(offsetof(VstEvents, events) == 2 * sizeof(void*));

// Pin queries (effGetInputProperties, effGetOutputProperties).
enum VstPinPropertiesFlags : VstInt32 {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

// 64 + 4 + 4 + 8 + 48 bytes, which the assert below checks against 128.
struct VstPinProperties {
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};
static_assert(sizeof(VstPinProperties) == 128);

// virt holds a VstVirtualKey value for keys without a character, and modifier holds VstModifierKey
// bits.
struct VstKeyCode {
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

// The virtual keys and modifier bits of VstKeyCode that the editor handles.
enum VstVirtualKey : unsigned char { VKEY_TAB = 2, VKEY_LEFT = 11, VKEY_UP = 12, VKEY_RIGHT = 13, VKEY_DOWN = 14 };
enum VstModifierKey : unsigned char { MODIFIER_SHIFT = 1 };

// The fields run top, left, bottom, right, unlike CRect, and are only 16 bits wide.
struct ERect {
    std::int16_t top;
    std::int16_t left;
    std::int16_t bottom;
    std::int16_t right;
};

struct VstSpeakerArrangement;  // never built here; only its pointer crosses the interface
