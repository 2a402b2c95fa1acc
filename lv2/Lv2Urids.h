#pragma once
// The URIDs of every type and key the DSP and the UI exchange, mapped once
// when an instance is made (mapping may allocate; run() only compares).
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

class Lv2Urids {
public:
    // With no map every URID is 0 and no atom is ever recognised.
    explicit Lv2Urids(const LV2_URID_Map* map);

    bool valid() const { return atomSequence != 0; }

    LV2_URID atomSequence = 0;
    LV2_URID atomObject = 0;
    LV2_URID atomBlank = 0;
    LV2_URID atomInt = 0;
    LV2_URID atomFloat = 0;
    LV2_URID atomBool = 0;
    LV2_URID atomVector = 0;
    LV2_URID atomString = 0;
    LV2_URID atomEventTransfer = 0;
    LV2_URID midiEvent = 0;
    LV2_URID learnStart = 0;
    LV2_URID learnCancel = 0;
    LV2_URID bindingClear = 0;
    LV2_URID stateRequest = 0;
    LV2_URID parameterChange = 0;
    LV2_URID learnState = 0;
    LV2_URID parameter = 0;
    LV2_URID value = 0;
    LV2_URID learning = 0;
    LV2_URID bindings = 0;
};
