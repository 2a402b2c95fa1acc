/*
 * Wraps one atom object or blank and walks its properties in place, without copying. The
 * constructor records the body and its size only when the header passes every check. find then
 * scans the properties from the start, checking each one against that size before reading it. The
 * typed finders build on find and copy the value bytes out with memcpy, so no aligned load of the
 * payload is assumed.
 */
#include "lv2/AtomObjectReader.h"

#include <cstring>

AtomObjectReader::AtomObjectReader(const Lv2Urids& ids, const LV2_Atom* atom) : urids(ids) {
    // Any failed check leaves body null, so isObject, type and every find report nothing.
    if (atom == nullptr || !urids.valid() || (atom->type != urids.atomObject && atom->type != urids.atomBlank) ||
        atom->size < sizeof(LV2_Atom_Object_Body)) {
        return;
    }
    // The body starts right after the 8-byte atom header, and bodySize counts from there, so the
    // offsets in find are relative to body.
    body = reinterpret_cast<const LV2_Atom_Object_Body*>(atom + 1);
    bodySize = atom->size;
}

const LV2_Atom* AtomObjectReader::find(LV2_URID key, LV2_URID valueType, std::uint32_t minSize) const {
    if (body == nullptr) {
        return nullptr;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body);
    std::uint64_t offset = sizeof(LV2_Atom_Object_Body);
    // Each property: key, context, value header, value body, padded to 8.
    while (offset + sizeof(LV2_Atom_Property_Body) <= bodySize) {
        const auto* property = reinterpret_cast<const LV2_Atom_Property_Body*>(bytes + offset);
        // The sum is done in 64 bits so a huge value.size cannot wrap past bodySize; the first
        // property, at offset 8 with a 16-byte header and a 4-byte value, ends at 28.
        const std::uint64_t valueEnd = offset + sizeof(LV2_Atom_Property_Body) + property->value.size;
        // A property running past the body ends the scan with no match, since later properties
        // cannot be located.
        if (valueEnd > bodySize) {
            return nullptr;
        }
        // The first property matching key, type and minimum size is returned; a later matching
        // duplicate is never seen.
        if (property->key == key && property->value.type == valueType && property->value.size >= minSize) {
            return &property->value;
        }
        // Round up to the next multiple of 8: 28 becomes 32.
        offset = (valueEnd + 7u) & ~std::uint64_t{7u};
    }
    return nullptr;
}

bool AtomObjectReader::findInt(LV2_URID key, std::int32_t& out) const {
    const LV2_Atom* atom = find(key, urids.atomInt, sizeof(std::int32_t));
    if (atom != nullptr) {
        std::memcpy(&out, atom + 1, sizeof(out));
    }
    return atom != nullptr;
}

bool AtomObjectReader::findFloat(LV2_URID key, float& out) const {
    const LV2_Atom* atom = find(key, urids.atomFloat, sizeof(float));
    if (atom != nullptr) {
        std::memcpy(&out, atom + 1, sizeof(out));
    }
    return atom != nullptr;
}

bool AtomObjectReader::findBool(LV2_URID key, bool& out) const {
    std::int32_t value = 0;
    // Booleans travel as 32-bit ints; any nonzero value reads as true.
    const LV2_Atom* atom = find(key, urids.atomBool, sizeof(value));
    if (atom != nullptr) {
        std::memcpy(&value, atom + 1, sizeof(value));
        out = value != 0;
    }
    return atom != nullptr;
}
