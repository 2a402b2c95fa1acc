/*
 * Runs the engine for one LV2 instance. Each run reads the control ports, then the atom input,
 * processes audio, and finally writes reports to the notify port, so changes from both inputs are
 * in values before the audio and before any report. values mirrors what the engine holds; control
 * ports and MIDI control changes set it through applyParameter, and activate sets it directly.
 * Flags raised while reading (changedByMidi, stateRequested) are cleared only once the matching
 * report fits in the notify buffer, so a full buffer retries on the next run. The learn bindings
 * persist through the map file at construction and destruction, and through the host's state
 * interface.
 */
#include "lv2/Lv2Plugin.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "lv2/AtomObjectReader.h"
#include "lv2/Lv2Uris.h"
#include "params/MidiMapParser.h"
#include "params/ParameterInfo.h"

namespace {

// engine.process takes a signed count; longer runs go in pieces.
constexpr std::uint32_t kMaxPiece = 1u << 30;

}  // namespace

Lv2Plugin::Lv2Plugin(double rate, const LV2_URID_Map* map, MidiMapFile mapFile)
    : sampleRate(static_cast<float>(rate)), urids(map), midiMapFile(std::move(mapFile)) {
    // As in the VST 2 module: the tank's random spread is drawn from the
    // process-wide generator seeded with the clock, and the instance is
    // resumed once on creation, so both formats draw alike.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Without a usable map the forge stays zeroed and stateKey stays 0, so save and restore report
    // a missing feature.
    if (map != nullptr && map->map != nullptr) {
        lv2_atom_forge_init(&forge, const_cast<LV2_URID_Map*>(map));
        // The state key reuses the bindings URID, so saved state is stored under it.
        stateKey = urids.bindings;
    }
    midiMapFile.read(midiCcMap);
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        // reportedBindings starts equal to the file's bindings, so the first learn-state report
        // goes out because stateRequested starts true, not because of a difference.
        reportedBindings[i] = midiCcMap.binding(i);
    }
    // Resuming here also loads the defaults into values, since no port has been read yet.
    activate();
}

Lv2Plugin::~Lv2Plugin() {
    midiMapFile.write(midiCcMap);
    engine.releaseBuffers();
}

void Lv2Plugin::connectPort(std::uint32_t port, void* data) {
    if (lv2ports::isControl(port)) {
        // Control ports map to parameters in order from kFirstControl; unknown port numbers are
        // ignored.
        controlPorts[port - lv2ports::kFirstControl] = static_cast<const float*>(data);
    } else if (port == lv2ports::kAudioIn) {
        audioIn = static_cast<const float*>(data);
    } else if (port == lv2ports::kAudioOut) {
        audioOut = static_cast<float*>(data);
    } else if (port == lv2ports::kControlIn) {
        controlIn = static_cast<const LV2_Atom_Sequence*>(data);
    } else if (port == lv2ports::kNotifyOut) {
        notifyOut = static_cast<LV2_Atom_Sequence*>(data);
    }
}

void Lv2Plugin::activate() {
    // A failed allocation or an unusable rate leaves the engine passing the
    // input through dry, as in the VST 2 module.
    engine.resume(sampleRate);
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        // Parameters whose port has never been read return to defaults; the rest keep their
        // current value across reactivation.
        if (!portSeen[i]) {
            values[i] = kParameterInfo[i].defaultValue;
        }
        engine.setParameter(i, values[i]);
    }
}

void Lv2Plugin::applyParameter(std::int32_t index, float value) {
    values[index] = value;
    engine.setParameter(index, value);
}

// Static trampoline for the controller map's callback; self is the this passed in readAtomInput.
void Lv2Plugin::applyControllerValue(void* self, std::int32_t index, float value) {
    auto* plugin = static_cast<Lv2Plugin*>(self);
    plugin->applyParameter(index, value);
    // Marks the parameter for a report, so the UI can show it and echo it into the host's port.
    plugin->changedByMidi[index] = true;
}

void Lv2Plugin::readControlPorts() {
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        if (controlPorts[i] == nullptr) {
            continue;
        }
        const float value = *controlPorts[i];
        // Compared as bits, because float == would treat a NaN as always changed and the two zeros
        // as equal.
        const auto bits = std::bit_cast<std::uint32_t>(value);
        // The port is skipped unless it changed since the last run; the first read of each port
        // always passes.
        if (portSeen[i] && bits == lastPortBits[i]) {
            continue;
        }
        portSeen[i] = true;
        lastPortBits[i] = bits;
        // A port that only echoes what MIDI already set (MIDI sets 0.5, then the UI writes 0.5
        // into the port) updates lastPortBits without reapplying the value.
        if (bits != std::bit_cast<std::uint32_t>(values[i])) {
            applyParameter(i, value);
        }
    }
}

void Lv2Plugin::readAtomInput() {
    // An unconnected port, a missing map or a malformed header all skip the input for this run.
    if (controlIn == nullptr || !urids.valid() || controlIn->atom.type != urids.atomSequence ||
        controlIn->atom.size < sizeof(LV2_Atom_Sequence_Body)) {
        return;
    }
    // Sizes are checked against the sequence before anything is read.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&controlIn->body);
    const std::uint64_t end = controlIn->atom.size;
    // Offsets count from the sequence body, so the first event follows the 8-byte unit and pad
    // fields.
    std::uint64_t offset = sizeof(LV2_Atom_Sequence_Body);
    while (offset + sizeof(LV2_Atom_Event) <= end) {
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(bytes + offset);
        // The sum is done in 64 bits so a huge body size cannot wrap; an event running past the
        // end stops reading the rest.
        const std::uint64_t eventEnd = offset + sizeof(LV2_Atom_Event) + event->body.size;
        if (eventEnd > end) {
            return;
        }
        if (event->body.type == urids.midiEvent) {
            const auto* midi = reinterpret_cast<const std::uint8_t*>(&event->body + 1);
            // Shorter MIDI events are skipped; the first three bytes go to the map together with
            // this instance as the callback's context.
            if (event->body.size >= 3) {
                midiCcMap.processMessage(midi[0], midi[1], midi[2], &Lv2Plugin::applyControllerValue, this);
            }
        } else {
            handleMessage(&event->body);
        }
        // Events are 8-byte aligned: a 3-byte MIDI event at offset 8 ends at 27, so the next one
        // starts at 32.
        offset = (eventEnd + 7u) & ~std::uint64_t{7u};
    }
}

void Lv2Plugin::handleMessage(const LV2_Atom* atom) {
    const AtomObjectReader message(urids, atom);
    const LV2_URID type = message.type();
    std::int32_t index = -1;
    // Unrecognized types, and learn or clear messages without an int parameter property, are
    // ignored.
    if (type == urids.learnStart && message.findInt(urids.parameter, index)) {
        midiCcMap.startLearn(index);
    } else if (type == urids.learnCancel) {
        midiCcMap.cancelLearn();
    } else if (type == urids.bindingClear && message.findInt(urids.parameter, index)) {
        midiCcMap.clearBinding(index);
    } else if (type == urids.stateRequest) {
        // This only raises the flag; writeReports answers it after the audio.
        stateRequested = true;
    }
}

void Lv2Plugin::writeReports() {
    if (notifyOut == nullptr || !urids.valid()) {
        return;
    }
    // The host sets the notify atom's size to the buffer's capacity before run; the forge then
    // overwrites the atom with the sequence it builds.
    const std::uint32_t capacity = notifyOut->atom.size;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(notifyOut), capacity);
    LV2_Atom_Forge_Frame sequence;
    if (lv2_atom_forge_sequence_head(&forge, &sequence, 0) == 0) {
        // Too small even for an empty sequence: leave it to the host.
        return;
    }
    bool complete = true;
    // The loop stops at the first report that does not fit, and the remaining flags stay set for
    // the next run.
    for (std::int32_t i = 0; i < kNumParams && complete; ++i) {
        if (!changedByMidi[i] && !stateRequested) {
            continue;
        }
        LV2_Atom_Forge_Frame object;
        // Each forge call returns 0 when the buffer is full, and the chain stops at the first such
        // call.
        complete = lv2_atom_forge_frame_time(&forge, 0) != 0 &&
                   lv2_atom_forge_object(&forge, &object, 0, urids.parameterChange) != 0 &&
                   lv2_atom_forge_key(&forge, urids.parameter) != 0 && lv2_atom_forge_int(&forge, i) != 0 &&
                   lv2_atom_forge_key(&forge, urids.value) != 0 && lv2_atom_forge_float(&forge, values[i]) != 0;
        // Only a report that fit clears its flag.
        if (complete) {
            lv2_atom_forge_pop(&forge, &object);
            changedByMidi[i] = false;
        }
    }
    // A fresh snapshot each run, compared with the last report so learn state is sent only when it
    // changed or was asked for.
    std::array<std::int32_t, kNumParams> bindings{};
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        bindings[i] = midiCcMap.binding(i);
    }
    const bool learning = midiCcMap.isLearning();
    // Skipped when the parameter reports already filled the buffer, so a state request is answered
    // in a later run.
    if (complete && (stateRequested || learning != reportedLearning || bindings != reportedBindings)) {
        LV2_Atom_Forge_Frame object;
        complete = lv2_atom_forge_frame_time(&forge, 0) != 0 &&
                   lv2_atom_forge_object(&forge, &object, 0, urids.learnState) != 0 &&
                   lv2_atom_forge_key(&forge, urids.learning) != 0 && lv2_atom_forge_bool(&forge, learning) != 0 &&
                   lv2_atom_forge_key(&forge, urids.bindings) != 0 &&
                   lv2_atom_forge_vector(&forge, sizeof(std::int32_t), urids.atomInt, kNumParams, bindings.data()) != 0;
        if (complete) {
            lv2_atom_forge_pop(&forge, &object);
            reportedLearning = learning;
            reportedBindings = bindings;
            // stateRequested clears only here, so a request resends every parameter each run until
            // the learn state fits as well.
            stateRequested = false;
        }
    }
    // Closing the sequence writes its final size into the notify atom for the host.
    lv2_atom_forge_pop(&forge, &sequence);
}

void Lv2Plugin::run(std::uint32_t frames) {
    readControlPorts();
    readAtomInput();
    if (audioOut != nullptr) {
        for (std::uint32_t done = 0; done < frames;) {
            // Pieces of at most 2^30 frames keep each count within the engine's signed int.
            const std::uint32_t piece = frames - done < kMaxPiece ? frames - done : kMaxPiece;
            if (audioIn != nullptr) {
                engine.process(audioIn + done, audioOut + done, static_cast<std::int32_t>(piece));
            } else {
                // With no input connected, the output is silenced rather than left holding
                // whatever the buffer had.
                std::memset(audioOut + done, 0, piece * sizeof(float));
            }
            done += piece;
        }
    }
    writeReports();
}

LV2_State_Status Lv2Plugin::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    // Without a map there is no key to store under, so the host is told the feature is missing.
    if (store == nullptr || stateKey == 0) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    const std::string text = MidiMapFile::format(midiCcMap);
    // Stored as a null-terminated string whose size includes the terminator, and flagged as plain,
    // portable data.
    return store(handle, stateKey, text.c_str(), text.size() + 1, urids.atomString,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Lv2Plugin::restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    if (retrieve == nullptr || stateKey == 0) {
        return LV2_STATE_ERR_NO_FEATURE;
    }
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* data = retrieve(handle, stateKey, &size, &type, &flags);
    if (data == nullptr || type != urids.atomString) {
        // A project saved without bindings keeps the ones the file gave.
        return LV2_STATE_SUCCESS;
    }
    // The saved text replaces every binding; lines it lacks mean defaults.
    MidiCcMap restored;
    // Parsed into a fresh map, so the live map changes one binding at a time through setBinding
    // and is never cleared as a whole.
    MidiMapParser::parse(static_cast<const char*>(data), size, restored);
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        midiCcMap.setBinding(i, restored.binding(i));
    }
    return LV2_STATE_SUCCESS;
}
