/*
 * Maps each atom type, the MIDI event type and every plug-in message and key URI through the
 * host's map, storing the results in the public fields that incoming atoms are compared against.
 * With no map, or a map lacking its function, the constructor returns at once and every field
 * stays 0, which valid() reports as false.
 */
#include "lv2/Lv2Urids.h"

#include <lv2/midi/midi.h>

#include "lv2/Lv2Uris.h"

Lv2Urids::Lv2Urids(const LV2_URID_Map* map) {
    if (map == nullptr || map->map == nullptr) {
        return;
    }
    // Each call hands the host one URI string and keeps the integer it returns.
    const auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    atomSequence = id(LV2_ATOM__Sequence);
    atomObject = id(LV2_ATOM__Object);
    atomBlank = id(LV2_ATOM__Blank);
    atomInt = id(LV2_ATOM__Int);
    atomFloat = id(LV2_ATOM__Float);
    atomBool = id(LV2_ATOM__Bool);
    atomVector = id(LV2_ATOM__Vector);
    atomString = id(LV2_ATOM__String);
    atomEventTransfer = id(LV2_ATOM__eventTransfer);
    midiEvent = id(LV2_MIDI__MidiEvent);
    learnStart = id(lv2uris::kLearnStart);
    learnCancel = id(lv2uris::kLearnCancel);
    bindingClear = id(lv2uris::kBindingClear);
    stateRequest = id(lv2uris::kStateRequest);
    parameterChange = id(lv2uris::kParameterChange);
    learnState = id(lv2uris::kLearnState);
    parameter = id(lv2uris::kParameter);
    value = id(lv2uris::kValue);
    learning = id(lv2uris::kLearning);
    bindings = id(lv2uris::kBindings);
}
