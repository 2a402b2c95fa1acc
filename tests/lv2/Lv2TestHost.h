#pragma once
// A small LV2 host on lilv for tests: loads a private copy of the bundle
// (its map file and the per-user folder belong to the test), makes an
// instance, connects every port to buffers of its own and feeds the atom
// input with MIDI, messages or raw bytes; the atom output's reports are read
// back after each run.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include "lv2/Lv2Uris.h"
#include "lv2/Lv2Urids.h"
#include "params/ParameterIndex.h"
#include "tests/params/TempFolder.h"

class Lv2TestHost {
public:
    // withMap false offers the plug-in no URID map (and so no atom ports).
    explicit Lv2TestHost(double sampleRate, bool withMap = true);
    ~Lv2TestHost();
    Lv2TestHost(const Lv2TestHost&) = delete;
    Lv2TestHost& operator=(const Lv2TestHost&) = delete;

    bool ok() const { return instance != nullptr; }
    const Lv2Urids& urids() const { return *ids; }
    LV2_URID map(const char* uri);
    // The bundle copy's folder (its Quorl.dat lives there).
    std::string bundlePath() const { return bundle; }

    // Ports start connected to the host's buffers; null disconnects one.
    void connect(std::uint32_t port, void* data);
    float& control(std::int32_t parameter) { return controls[static_cast<std::size_t>(parameter)]; }
    void activate();
    // Runs frames of input into output (both the host's, at most kMaxFrames).
    void run(std::uint32_t frames);
    std::vector<float> input = std::vector<float>(kMaxFrames, 0.0f);
    std::vector<float> output = std::vector<float>(kMaxFrames, 0.0f);

    // Events for the next run.
    void addMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void addEvent(LV2_URID type, const void* body, std::uint32_t size);
    void addAtom(const LV2_Atom* atom) { addEvent(atom->type, atom + 1, atom->size); }
    // One of the panel's messages, with or without a parameter property.
    void addMessage(LV2_URID type, std::int32_t parameter);
    void addMessage(LV2_URID type);
    // The notify buffer's room for the next runs.
    void setNotifyCapacity(std::uint32_t bytes) { notifyCapacity = bytes; }

    // The reports of the last run: (parameter, value) moves, and the last learn state.
    std::vector<std::pair<std::int32_t, float>> parameterReports() const;
    bool learnReport(bool& learning, std::array<std::int32_t, kNumParams>& bindings) const;

    const std::uint8_t* notifyBuffer() const { return notifyOut.data(); }

    // The state interface, with the saved properties kept here.
    bool saveState();
    bool restoreState(const Lv2TestHost& from);

    static constexpr std::uint32_t kMaxFrames = 4096;
    static constexpr std::uint32_t kAtomBytes = 8192;

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    template <typename Visit>
    void forEachReport(Visit visit) const;

    std::unique_ptr<TempFolder> folder;
    std::string bundle;
    std::vector<std::string> uris;
    LV2_URID_Map mapData{};
    LV2_Feature mapFeature{};
    std::unique_ptr<Lv2Urids> ids;
    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    std::array<float, kNumParams> controls{};
    alignas(8) std::array<std::uint8_t, kAtomBytes> controlIn{};
    alignas(8) std::array<std::uint8_t, kAtomBytes> notifyOut{};
    std::uint32_t controlUsed = 0;
    std::uint32_t notifyCapacity = kAtomBytes;
    // Saved state: key, type, bytes.
    struct Property {
        std::uint32_t key;
        std::uint32_t type;
        std::string bytes;
    };
    std::vector<Property> saved;
};
