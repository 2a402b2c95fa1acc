// The DSP binary's one exported symbol, lv2_descriptor, and the C entries
// that forward to Lv2Plugin.
#include <cstring>
#include <new>

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include "lv2/Lv2Features.h"
#include "lv2/Lv2Plugin.h"
#include "lv2/Lv2Uris.h"
#include "params/MidiMapFile.h"
#include "platform/ModulePath.h"
#include "platform/UserConfigDir.h"

namespace {

// A missing URID map still yields a working instance with its atom ports ignored; a failed
// allocation returns null, which tells the host instantiation failed.
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(findLv2Feature(features, LV2_URID__map));
    // The map file sits beside this binary (Quorl.lv2/Quorl.dat), or in the
    // per-user folder when the bundle cannot be written, as for the VST 2 module.
    return new (std::nothrow) Lv2Plugin(rate, map, MidiMapFile(modulePath(), userConfigDir()));
}

// Every entry below receives the handle made by instantiate, so the cast back is to that same
// type.
Lv2Plugin* self(LV2_Handle instance) {
    return static_cast<Lv2Plugin*>(instance);
}

void connectPort(LV2_Handle instance, uint32_t port, void* data) {
    self(instance)->connectPort(port, data);
}

void activate(LV2_Handle instance) {
    self(instance)->activate();
}

void run(LV2_Handle instance, uint32_t frames) {
    self(instance)->run(frames);
}

// Empty, because the next activate resumes the engine afresh.
void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle instance) {
    delete self(instance);
}

// The bundle path, flags and features the host passes are ignored; only the store callback and its
// handle reach the instance.
LV2_State_Status save(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                      const LV2_Feature* const*) {
    return self(instance)->save(store, handle);
}

LV2_State_Status restore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                         uint32_t, const LV2_Feature* const*) {
    return self(instance)->restore(retrieve, handle);
}

// Only the state interface is offered; one static table serves every instance because it holds
// just the two function pointers.
const void* extensionData(const char* uri) {
    static const LV2_State_Interface state = {save, restore};
    return uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0 ? &state : nullptr;
}

// Field order follows LV2_Descriptor: URI, instantiate, connect_port, activate, run, deactivate,
// cleanup, extension_data.
const LV2_Descriptor kDescriptor = {lv2uris::kPlugin, instantiate, connectPort, activate, run,
                                    deactivate,       cleanup,     extensionData};

}  // namespace

// The binary holds one plug-in, so index 0 is the only one answered; the null for any other index
// ends the host's enumeration.
extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
