/*
 * Adapts the spring engine to the host's effect interface. The constructor identifies the effect,
 * fills the single program with table defaults, loads the controller map, builds the editor and
 * ends with resume. resume rebuilds the engine for the current sample rate and pushes program 0
 * back through setParameter. setParameter is the one path for a value, whether it comes from the
 * host, from setProgram or from MIDI controller messages, and it updates the stored program, the
 * engine and the panel in that order. The destructor saves the controller map and then tears down
 * the editor and the engine buffers.
 */
#include "host/CPlugin.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <new>
#include <utility>

#include "editor/CPluginEditor.h"
#include "params/ParameterInfo.h"
#include "platform/ModulePath.h"
#include "platform/ProductVersion.h"
#include "platform/UserConfigDir.h"

namespace {

constexpr char kEffectName[] = "Quorl";
constexpr char kVendorName[] = "Ferrowind Audio";
constexpr char kProgramName[] = "Spring Reverb Quorl";
// The host may ask for two pins although the record declares one of each.
constexpr VstInt32 kNumPinsAnswered = 2;

}  // namespace

// Allocation failure yields null rather than an exception.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    return new (std::nothrow) CPlugin(audioMaster);
}

// The delegating form reads and writes the map file found from the module path and the user
// configuration directory.
CPlugin::CPlugin(audioMasterCallback host) : CPlugin(host, MidiMapFile(modulePath(), userConfigDir())) {}

CPlugin::CPlugin(audioMasterCallback host, MidiMapFile mapFile)
    : PanelPlugin(host, kNumPrograms, kNumParams), midiMapFile(std::move(mapFile)) {
    // The tank's random spread is drawn from the process-wide generator.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // Using OR keeps any flag bits the base constructor already set.
    cEffect.flags |= effFlagsCanReplacing | effFlagsNoSoundInStop;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 1;
    cEffect.uniqueID = fourCharId('Q', 'v', 'r', 'z');

    // kNumPrograms is 1, so this fills the only program.
    PluginProgram& program = programs[0];
    copyHostText(program.name, kProgramName, sizeof(program.name));
    for (VstInt32 i = 0; i < kNumParams; ++i) {
        program.values[i].store(kParameterInfo[i].defaultValue, std::memory_order_relaxed);
    }
    curProgram.store(0, std::memory_order_relaxed);

    // The controller map starts from the table defaults; the file overrides them.
    midiMapFile.read(midiCcMap);

    // Attaches itself through setEditor, which also raises the editor flag.
    pluginEditor = new (std::nothrow) CPluginEditor(this);

    // resume runs after pluginEditor is set, so setProgram(0) also pushes the defaults into the
    // panel.
    resume();
}

CPlugin::~CPlugin() {
    // The bindings learned during the session are written out before anything is torn down.
    midiMapFile.write(midiCcMap);

    // The plug-in owns its panel, and an editor attached in its place too.
    AEffEditor* const attached = editor;
    // The editor is detached first so the base no longer points at an object about to be deleted.
    setEditor(nullptr);
    // Another editor attached in the panel's place is deleted here. The test keeps pluginEditor
    // from being deleted twice.
    if (attached != pluginEditor) {
        delete attached;
    }
    delete pluginEditor;
    pluginEditor = nullptr;
    engine.releaseBuffers();
}

void CPlugin::suspend() {}

void CPlugin::resume() {
    // With this class's canDo, "receiveVstMidiEvent" answers 1, so events are requested on every
    // resume.
    if ((cEffect.flags & effFlagsIsSynth) != 0 || canDo(const_cast<char*>("receiveVstMidiEvent")) == 1) {
        wantEvents(1);
    }
    // A failed allocation leaves the engine passing the input through dry
    // until a resume succeeds; parameter values are still kept and applied.
    engine.resume(sampleRate);
    // Reapplies the stored values to the freshly rebuilt engine and to the panel.
    setProgram(0);
}

void CPlugin::setSampleRate(float newSampleRate) {
    // A rate no tank can be built for would only be refused at the next resume.
    if (std::isfinite(newSampleRate) && newSampleRate > 0.0f) {
        sampleRate = newSampleRate;
    }
}

void CPlugin::setBlockSize(VstInt32 newBlockSize) {
    blockSize = newBlockSize;
}

void CPlugin::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    // Only the first channel is processed. If any needed pointer is missing, the outputs are left
    // unwritten.
    if (inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || outputs[0] == nullptr) {
        return;
    }
    engine.process(inputs[0], outputs[0], sampleFrames);
}

// An out-of-range index is ignored, and the value is not clamped here. The stored program is
// written first, so getParameter reflects the value even before the engine and the panel are told.
void CPlugin::setParameter(VstInt32 index, float value) {
    if (!isParameterIndex(index)) {
        return;
    }
    currentProgram().values[index].store(value, std::memory_order_relaxed);
    engine.setParameter(index, value);
    if (pluginEditor != nullptr) {
        pluginEditor->setParameter(index, value);
    }
}

float CPlugin::getParameter(VstInt32 index) {
    return isParameterIndex(index) ? currentProgram().values[index].load(std::memory_order_relaxed) : 0.0f;
}

VstInt32 CPlugin::getProgram() {
    return curProgram.load(std::memory_order_relaxed);
}

void CPlugin::setProgram(VstInt32 program) {
    // The unsigned cast rejects negative indices in the same comparison: -1 becomes 4294967295,
    // which is at least 1.
    if (static_cast<std::uint32_t>(program) >= static_cast<std::uint32_t>(kNumPrograms)) {
        return;
    }
    // The index is stored before the values are applied, so each setParameter writes back into the
    // selected program.
    curProgram.store(program, std::memory_order_relaxed);
    const PluginProgram& selected = programs[static_cast<std::size_t>(program)];
    for (VstInt32 i = 0; i < kNumParams; ++i) {
        setParameter(i, selected.values[i].load(std::memory_order_relaxed));
    }
}

void CPlugin::setProgramName(char* name) {
    if (name != nullptr) {
        copyHostText(currentProgram().name, name, sizeof(currentProgram().name));
    }
}

void CPlugin::getProgramName(char* name) {
    if (name == nullptr) {
        return;
    }
    const PluginProgram& program = currentProgram();
    // A host that names programs "Init" shows them numbered.
    if (std::strcmp(program.name, "Init") == 0) {
        if (std::snprintf(name, kProgramNameCapacity, "%s %d", program.name, static_cast<int>(getProgram()) + 1) < 0) {
            name[0] = '\0';
        }
    } else {
        copyHostText(name, program.name, kProgramNameCapacity);
    }
}

void CPlugin::getParameterLabel(VstInt32 index, char* label) {
    copyHostText(label, isParameterIndex(index) ? kParameterInfo[index].label : "", kParameterTextCapacity);
}

void CPlugin::getParameterDisplay(VstInt32 index, char* text) {
    if (!isParameterIndex(index)) {
        copyHostText(text, "", kParameterTextCapacity);
        return;
    }
    formatParameterValue(text, getParameter(index));
}

void CPlugin::getParameterName(VstInt32 index, char* text) {
    copyHostText(text, isParameterIndex(index) ? kParameterInfo[index].name : "", kParameterNameCapacity);
}

// The category argument is ignored.
bool CPlugin::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
    if (text == nullptr || static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(kNumPrograms)) {
        return false;
    }
    copyHostText(text, programs[static_cast<std::size_t>(index)].name, kProgramNameCapacity);
    return true;
}

bool CPlugin::getInputProperties(VstInt32 index, VstPinProperties* properties) {
    return getPinProperties(index, properties);
}

bool CPlugin::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
    return getPinProperties(index, properties);
}

// Input and output queries share this. Each answered pin gets the effect name as both labels and
// the active and stereo flags, and arrangementType is left as the caller set it.
bool CPlugin::getPinProperties(VstInt32 index, VstPinProperties* properties) {
    if (index >= kNumPinsAnswered || properties == nullptr) {
        return false;
    }
    copyHostText(properties->label, kEffectName, kPinLabelCapacity);
    copyHostText(properties->shortLabel, kEffectName, kPinShortLabelCapacity);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

VstInt32 CPlugin::processEvents(VstEvents* events) {
    if (events == nullptr) {
        // A null list still reports the events as handled.
        return 1;
    }
    // The host sizes the pointer array to numEvents; the declared array length is nominal.
    const VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        // Only MIDI events are mapped, so SysEx and other types are skipped.
        if (event == nullptr || event->type != kVstMidiType) {
            continue;
        }
        // The cast is valid because VstMidiEvent shares VstEvent's leading fields and size.
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        // The status and two data bytes are cast through uint8_t, so negative chars become 128 to
        // 255. The map reports each controlled value back through applyControllerValue with this
        // object as context.
        midiCcMap.processMessage(static_cast<std::uint8_t>(midi->midiData[0]),
                                 static_cast<std::uint8_t>(midi->midiData[1]),
                                 static_cast<std::uint8_t>(midi->midiData[2]), &CPlugin::applyControllerValue, this);
    }
    return 1;
}

// The map takes a plain function pointer plus a context pointer, so self must be the CPlugin
// passed in processEvents.
void CPlugin::applyControllerValue(void* self, std::int32_t index, float value) {
    static_cast<CPlugin*>(self)->setParameter(index, value);
}

bool CPlugin::getEffectName(char* name) {
    copyHostText(name, kEffectName, kEffectNameCapacity);
    // Success is reported only when a buffer was given.
    return name != nullptr;
}

bool CPlugin::getVendorString(char* text) {
    copyHostText(text, kVendorName, kVendorTextCapacity);
    return text != nullptr;
}

bool CPlugin::getProductString(char* text) {
    copyHostText(text, kEffectName, kVendorTextCapacity);
    return text != nullptr;
}

VstInt32 CPlugin::getVendorVersion() {
    return product::kVendorVersion;
}

VstInt32 CPlugin::canDo(char* text) {
    if (text == nullptr) {
        return -1;
    }
    // The match is exact and case-sensitive, and any other text answers -1.
    for (const char* supported : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"}) {
        if (std::strcmp(text, supported) == 0) {
            return 1;
        }
    }
    return -1;
}

PluginProgram& CPlugin::currentProgram() {
    // curProgram only ever holds an accepted index; the bound keeps it so.
    const auto index = static_cast<std::uint32_t>(curProgram.load(std::memory_order_relaxed));
    // Out-of-range values fall back to program 0.
    return programs[index < static_cast<std::uint32_t>(kNumPrograms) ? index : 0];
}
