#pragma once
// Reads an atom object whose bytes come from elsewhere (a host, a UI, a saved
// project) without trusting its sizes: every property is checked to lie
// inside the object before it is looked at. No allocation, so run() may use it.
#include <cstdint>

#include <lv2/atom/atom.h>

#include "lv2/Lv2Urids.h"

class AtomObjectReader {
public:
    // atom points at an atom header followed by atom->size body bytes, all
    // readable (the caller has checked that much).
    AtomObjectReader(const Lv2Urids& urids, const LV2_Atom* atom);

    // An object (or blank) with a readable body; otherwise nothing matches.
    bool isObject() const { return body != nullptr; }
    // The object's type; 0 when it is not an object.
    LV2_URID type() const { return body != nullptr ? body->otype : 0; }

    // The value of the first property with this key and the given atom type
    // whose body holds at least minSize bytes; null when there is none.
    const LV2_Atom* find(LV2_URID key, LV2_URID valueType, std::uint32_t minSize) const;
    // Shortcuts for the scalar properties our messages carry.
    bool findInt(LV2_URID key, std::int32_t& out) const;
    bool findFloat(LV2_URID key, float& out) const;
    bool findBool(LV2_URID key, bool& out) const;

private:
    const Lv2Urids& urids;
    const LV2_Atom_Object_Body* body = nullptr;
    std::uint32_t bodySize = 0;
};
