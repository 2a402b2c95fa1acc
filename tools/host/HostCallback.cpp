/*
 * Answers the module's audioMaster requests. The instance's HostContext is found through the
 * pointer that attachHostContext stores in the effect's resvd1, with one static fallback before
 * that happens. Counters and settings are atomics used with relaxed order. Edit and idle requests
 * are also passed to an optional observer.
 */
#include "tools/host/HostCallback.h"

#include <cstring>

namespace {

// Answered to audioMasterVersion.
constexpr VstIntPtr kHostVstVersion = 2400;
constexpr VstIntPtr kHostVendorVersion = 1000;
// Answered to audioMasterGetAutomationState.
constexpr VstIntPtr kAutomationOff = 1;
constexpr VstIntPtr kLanguageEnglish = 1;

// Modules ask the host for these before any instance is attached (during the
// entry call), so there is always a fallback context.
HostContext& fallbackContext() {
    static HostContext context;
    return context;
}

HostContext& contextOf(AEffect* effect) {
    // A null effect or a zero resvd1 both lead to the shared fallback, so requests from any
    // instance not yet attached land in one context.
    if (effect != nullptr && effect->resvd1 != 0)
        return *reinterpret_cast<HostContext*>(effect->resvd1);
    return fallbackContext();
}

void copyText(void* ptr, const char* text, std::size_t capacity) {
    if (ptr == nullptr)
        return;
    // Copies at most capacity - 1 characters and always terminates the text; strncpy fills the
    // rest of a shorter text with zero bytes.
    std::strncpy(static_cast<char*>(ptr), text, capacity - 1);
    static_cast<char*>(ptr)[capacity - 1] = '\0';
}

VstIntPtr hostCanDo(const char* what) {
    if (what == nullptr)
        return 0;
    // Exact, case-sensitive matches only; any other request answers 0.
    for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "startStopProcess", "supplyIdle"})
        if (std::strcmp(what, yes) == 0)
            return 1;
    return 0;
}

}  // namespace

void attachHostContext(AEffect* effect, HostContext* context) {
    if (effect != nullptr)
        effect->resvd1 = reinterpret_cast<VstIntPtr>(context);
}

VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    (void)value;
    (void)opt;
    HostContext& context = contextOf(effect);
    switch (opcode) {
        case audioMasterVersion:
            return kHostVstVersion;
        case audioMasterAutomate:
            // Only counted; the index and value of the automated parameter are not kept.
            context.automations.fetch_add(1, std::memory_order_relaxed);
            return 0;
        case audioMasterCurrentId:
            return effect != nullptr ? effect->uniqueID : 0;
        case audioMasterWantMidi:
            context.wantMidi.store(1, std::memory_order_relaxed);
            return 1;
        case audioMasterGetSampleRate:
            // Truncated to a whole number: 44100.0 answers 44100.
            return static_cast<VstIntPtr>(context.sampleRate.load(std::memory_order_relaxed));
        case audioMasterGetBlockSize:
            return context.blockSize.load(std::memory_order_relaxed);
        case audioMasterGetAutomationState:
            return kAutomationOff;
        case audioMasterGetVendorString:
            copyText(ptr, "Ferrowind Audio", kVstMaxVendorStrLen);
            return 1;
        case audioMasterGetProductString:
            copyText(ptr, "quorl-host", kVstMaxProductStrLen);
            return 1;
        case audioMasterGetVendorVersion:
            return kHostVendorVersion;
        case audioMasterCanDo:
            return hostCanDo(static_cast<const char*>(ptr));
        case audioMasterGetLanguage:
            return kLanguageEnglish;
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
        case audioMasterIdle:
            // Idle requests reach the observer but are not counted; begin and end edits are
            // counted before the observer sees them.
            if (opcode != audioMasterIdle)
                (opcode == audioMasterBeginEdit ? context.beginEdits : context.endEdits)
                    .fetch_add(1, std::memory_order_relaxed);
            if (context.requestObserver != nullptr)
                context.requestObserver(context.observer, opcode, index);
            return 1;
        case audioMasterUpdateDisplay:
            return 1;
        default:
            // Time info, window sizing, latency and the rest: "not supported".
            return 0;
    }
}
