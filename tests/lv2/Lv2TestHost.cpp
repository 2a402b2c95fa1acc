/*
 * Runs the plug-in for tests through lilv. The constructor copies the built bundle into a
 * temporary folder, points the per-user config folder there, and sets up a URID map shared by the
 * host and the plug-in. It then loads and instantiates the plug-in and connects every port to the
 * host's own buffers. Events are added to controlIn with addEvent and framed into an atom sequence
 * by run(), which also resets the notify header and then empties the queue. Reports are read from
 * notifyOut through forEachReport, and state moves between two hosts through saveState and
 * restoreState. The calling order is: construct, check ok(), optionally reconnect ports, activate,
 * then add events and run.
 */
#include "tests/lv2/Lv2TestHost.h"

#include <cstring>
#include <filesystem>

#include <lv2/state/state.h>

#include "lv2/AtomObjectReader.h"
#include "params/ParameterInfo.h"

#ifndef QUORL_LV2_BUNDLE
#error "QUORL_LV2_BUNDLE must name the built bundle"
#endif


// If the plug-in is not found or fails to instantiate, this returns early with instance left null,
// so ok() is false and no port is connected.
Lv2TestHost::Lv2TestHost(double sampleRate, bool withMap) : folder(std::make_unique<TempFolder>()) {
    bundle = folder->path("lv2/Quorl.lv2");
    std::filesystem::create_directories(bundle);
    // The bundle's own files only: not a map file some run left beside the build's binary.
    for (const char* name : {"manifest.ttl", "Quorl.ttl", lv2uris::kDspBinary, lv2uris::kUiBinary}) {
        // copy_file throws if a source file is missing or a target already exists, so each host
        // needs a fresh folder.
        std::filesystem::copy_file(std::filesystem::path(QUORL_LV2_BUNDLE) / name, std::filesystem::path(bundle) / name);
    }
    // This replaces the variable for the whole process, so every later host and plug-in looks for
    // its per-user files under this test's folder.
    setenv("XDG_CONFIG_HOME", folder->path("config").c_str(), 1);

    // Mapping up to 256 URIs adds entries without reallocating the list.
    uris.reserve(256);
    mapData.handle = this;
    mapData.map = &Lv2TestHost::mapUri;
    mapFeature.URI = LV2_URID__map;
    mapFeature.data = &mapData;
    // Lv2Urids maps through the same function the plug-in gets, so the test and the plug-in agree
    // on every URID.
    ids = std::make_unique<Lv2Urids>(&mapData);

    world = lilv_world_new();
    // lilv takes a bundle URI for the directory, which needs its trailing slash.
    LilvNode* bundleUri = lilv_new_file_uri(world, nullptr, (bundle + "/").c_str());
    lilv_world_load_bundle(world, bundleUri);
    lilv_node_free(bundleUri);
    LilvNode* pluginUri = lilv_new_uri(world, lv2uris::kPlugin);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), pluginUri);
    lilv_node_free(pluginUri);
    if (plugin == nullptr) {
        return;
    }
    // LV2 feature lists end with a null pointer; the empty list offers no URID map at all.
    const LV2_Feature* withFeatures[] = {&mapFeature, nullptr};
    const LV2_Feature* noFeatures[] = {nullptr};
    instance = lilv_plugin_instantiate(plugin, sampleRate, withMap ? withFeatures : noFeatures);
    if (instance == nullptr) {
        return;
    }
    // Each control port points into controls, which starts at the parameter's default, so a write
    // through control(p) is read by the plug-in on the next run.
    for (std::int32_t i = 0; i < kNumParams; ++i) {
        controls[static_cast<std::size_t>(i)] = kParameterInfo[i].defaultValue;
        connect(lv2ports::kFirstControl + static_cast<std::uint32_t>(i), &controls[static_cast<std::size_t>(i)]);
    }
    connect(lv2ports::kAudioIn, input.data());
    connect(lv2ports::kAudioOut, output.data());
    connect(lv2ports::kControlIn, controlIn.data());
    connect(lv2ports::kNotifyOut, notifyOut.data());
}

// The instance is deactivated and freed before the world that loaded its plug-in.
Lv2TestHost::~Lv2TestHost() {
    if (instance != nullptr) {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    if (world != nullptr) {
        lilv_world_free(world);
    }
}

// URIDs are list index plus one, so 0 is never returned. For example, "a" gives 1, "b" gives 2,
// and "a" again gives 1; an unknown URI is appended and numbered.
LV2_URID Lv2TestHost::mapUri(LV2_URID_Map_Handle handle, const char* uri) {
    auto& known = static_cast<Lv2TestHost*>(handle)->uris;
    for (std::size_t i = 0; i < known.size(); ++i) {
        if (known[i] == uri) {
            return static_cast<LV2_URID>(i + 1);
        }
    }
    known.emplace_back(uri);
    return static_cast<LV2_URID>(known.size());
}

LV2_URID Lv2TestHost::map(const char* uri) {
    return mapUri(this, uri);
}

void Lv2TestHost::connect(std::uint32_t port, void* data) {
    lilv_instance_connect_port(instance, port, data);
}

void Lv2TestHost::activate() {
    lilv_instance_activate(instance);
}

// The first event goes right after the 16-byte sequence header, and every event sits at frame 0.
// An event that would run past the buffer is dropped without notice.
void Lv2TestHost::addEvent(LV2_URID type, const void* body, std::uint32_t size) {
    const std::uint32_t start = controlUsed == 0 ? sizeof(LV2_Atom_Sequence) : controlUsed;
    const std::uint32_t end = start + sizeof(LV2_Atom_Event) + size;
    if (end > controlIn.size()) {
        return;
    }
    LV2_Atom_Event event{};
    event.time.frames = 0;
    event.body.type = type;
    event.body.size = size;
    std::memcpy(controlIn.data() + start, &event, sizeof(event));
    // With size 0 the body is not read, so it may be null.
    if (size > 0) {
        std::memcpy(controlIn.data() + start + sizeof(event), body, size);
    }
    // Events start on 8-byte boundaries. For example, a MIDI event starting at 16 ends at
    // 16+16+3=35, so the next one starts at 40.
    controlUsed = (end + 7u) & ~7u;
}

void Lv2TestHost::addMidi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const std::uint8_t bytes[3] = {status, data1, data2};
    addEvent(ids->midiEvent, bytes, sizeof(bytes));
}

// The layout is the object body (id 0, otype type), one property keyed parameter holding an int
// atom, and 4 padding bytes, 32 bytes in all, a multiple of 8.
void Lv2TestHost::addMessage(LV2_URID type, std::int32_t parameter) {
    struct {
        LV2_Atom_Object_Body body;
        LV2_Atom_Property_Body key;
        std::int32_t value;
        std::int32_t pad;
    } message{{0, type}, {ids->parameter, 0, {sizeof(std::int32_t), ids->atomInt}}, parameter, 0};
    addEvent(ids->atomObject, &message, sizeof(message));
}

// An object with no properties is 8 bytes: id 0 and the otype.
void Lv2TestHost::addMessage(LV2_URID type) {
    const LV2_Atom_Object_Body message{0, type};
    addEvent(ids->atomObject, &message, sizeof(message));
}

void Lv2TestHost::run(std::uint32_t frames) {
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(controlIn.data());
    sequence->atom.type = ids->atomSequence;
    // The atom size counts the bytes after the 8-byte atom header. With one MIDI event controlUsed
    // is 40, so the size is 32, the sequence body plus one 24-byte padded event.
    sequence->atom.size = controlUsed == 0 ? sizeof(LV2_Atom_Sequence_Body)
                                           : controlUsed - static_cast<std::uint32_t>(sizeof(LV2_Atom));
    sequence->body.unit = 0;
    sequence->body.pad = 0;
    auto* notify = reinterpret_cast<LV2_Atom*>(notifyOut.data());
    // Before each run the output atom's size holds the room offered, here the capacity set by
    // setNotifyCapacity.
    notify->type = 0;
    notify->size = notifyCapacity;
    lilv_instance_run(instance, frames);
    // Events are delivered in one run only.
    controlUsed = 0;
}

template <typename Visit>
void Lv2TestHost::forEachReport(Visit visit) const {
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notifyOut.data());
    if (sequence->atom.type != ids->atomSequence || sequence->atom.size > notifyCapacity) {
        return;
    }
    LV2_ATOM_SEQUENCE_FOREACH (sequence, event) {
        visit(AtomObjectReader(*ids, &event->body));
    }
}

// Only parameterChange objects that carry both an int parameter and a float value are kept, in the
// order they were written.
std::vector<std::pair<std::int32_t, float>> Lv2TestHost::parameterReports() const {
    std::vector<std::pair<std::int32_t, float>> reports;
    forEachReport([&](const AtomObjectReader& message) {
        std::int32_t index = -1;
        float value = 0.0f;
        if (message.type() == ids->parameterChange && message.findInt(ids->parameter, index) &&
            message.findFloat(ids->value, value)) {
            reports.emplace_back(index, value);
        }
    });
    return reports;
}

// Each learn-state report overwrites learning and bindings, so the last one in the run wins. The
// copy starts past the atom header and the vector body, at the first element.
bool Lv2TestHost::learnReport(bool& learning, std::array<std::int32_t, kNumParams>& bindings) const {
    bool found = false;
    forEachReport([&](const AtomObjectReader& message) {
        const LV2_Atom* vector =
            message.find(ids->bindings, ids->atomVector, sizeof(LV2_Atom_Vector_Body) + sizeof(bindings));
        if (message.type() == ids->learnState && message.findBool(ids->learning, learning) && vector != nullptr) {
            std::memcpy(bindings.data(), reinterpret_cast<const LV2_Atom_Vector_Body*>(vector + 1) + 1,
                        sizeof(bindings));
            found = true;
        }
    });
    return found;
}

bool Lv2TestHost::saveState() {
    const auto* state =
        static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    if (state == nullptr) {
        return false;
    }
    // The store callback appends a copy of each value's bytes, keyed by this host's URIDs.
    saved.clear();
    const auto store = [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type,
                          uint32_t) -> LV2_State_Status {
        static_cast<Lv2TestHost*>(handle)->saved.push_back(
            {key, type, std::string(static_cast<const char*>(value), size)});
        return LV2_STATE_SUCCESS;
    };
    return state->save(lilv_instance_get_handle(instance), store, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                       nullptr) == LV2_STATE_SUCCESS;
}

bool Lv2TestHost::restoreState(const Lv2TestHost& from) {
    const auto* state =
        static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface));
    if (state == nullptr) {
        return false;
    }
    // URIDs differ between hosts: carry the saved keys over by their URIs.
    std::vector<Property> carried;
    for (const Property& p : from.saved) {
        carried.push_back({map(from.uris[p.key - 1].c_str()), map(from.uris[p.type - 1].c_str()), p.bytes});
    }
    saved = carried;
    // For a key that was not saved this returns null. Otherwise it returns the first match, whose
    // bytes stay in saved while restore runs.
    const auto retrieve = [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                             uint32_t* flags) -> const void* {
        for (const Property& p : static_cast<Lv2TestHost*>(handle)->saved) {
            if (p.key == key) {
                *size = p.bytes.size();
                *type = p.type;
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return p.bytes.data();
            }
        }
        return nullptr;
    };
    return state->restore(lilv_instance_get_handle(instance), retrieve, this, 0, nullptr) == LV2_STATE_SUCCESS;
}
