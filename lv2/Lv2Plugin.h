#pragma once
// Quorl's sound as an LV2 plug-in instance: the same SpringEngine and
// controller map as the VST 2 module, behind instantiate / connect_port /
// activate / run.
//
// Values: a control port's value reaches the engine when it differs from the
// value the port held at the last run and from the value the engine has now
// (a MIDI change echoed back into the port by the UI is not applied twice,
// so an echoed kick does not restart the knock). MIDI control changes on the
// atom input move parameters through the controller map; each move is
// reported on the atom output, so the UI shows it (and writes it into the
// host's port).
//
// Threads: run() allocates nothing, locks nothing and does no I/O. The map
// file is read in the constructor and written in the destructor; the state
// interface's save and restore touch only the controller map, whose entries
// are single atomic words.
#include <array>
#include <cstdint>

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "engine/SpringEngine.h"
#include "lv2/Lv2Urids.h"
#include "params/MidiCcMap.h"
#include "params/MidiMapFile.h"
#include "params/ParameterIndex.h"

class Lv2Plugin {
public:
    // map may be null: the atom ports are then ignored.
    Lv2Plugin(double sampleRate, const LV2_URID_Map* map, MidiMapFile mapFile);
    ~Lv2Plugin();
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    void connectPort(std::uint32_t port, void* data);
    // Rebuilds the tank, as the VST 2 module's resume does.
    void activate();
    void run(std::uint32_t frames);

    // The learn bindings, as the map file's text, in the host's project.
    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // The value the engine has now (for tests).
    float parameter(std::int32_t index) const { return isParameterIndex(index) ? values[index] : 0.0f; }

private:
    void applyParameter(std::int32_t index, float value);
    void readControlPorts();
    void readAtomInput();
    void handleMessage(const LV2_Atom* atom);
    void writeReports();
    static void applyControllerValue(void* self, std::int32_t index, float value);

    float sampleRate;
    Lv2Urids urids;
    LV2_URID stateKey = 0;
    MidiCcMap midiCcMap;
    MidiMapFile midiMapFile;
    SpringEngine engine;

    const float* audioIn = nullptr;
    float* audioOut = nullptr;
    std::array<const float*, kNumParams> controlPorts{};
    const LV2_Atom_Sequence* controlIn = nullptr;
    LV2_Atom_Sequence* notifyOut = nullptr;

    // Audio thread only.
    std::array<float, kNumParams> values{};
    std::array<std::uint32_t, kNumParams> lastPortBits{};
    std::array<bool, kNumParams> portSeen{};
    std::array<bool, kNumParams> changedByMidi{};
    bool stateRequested = true;
    bool reportedLearning = false;
    std::array<std::int32_t, kNumParams> reportedBindings{};
    LV2_Atom_Forge forge{};
};
