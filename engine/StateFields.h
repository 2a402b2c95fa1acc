#pragma once
// The state structs of the engine (DelayUnitState, SpringTankState,
// ResonantFilter) list their fields with names, so that code that treats a
// state as a whole, such as the tests' bit-for-bit comparison, needs no list
// of its own. Each struct checks, next to its list, that the list covers it.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <tuple>

template <typename Owner, typename T>
struct StateField {
    using Type = T;
    const char* name;
    T Owner::*member;
};
// Spelled out for compilers that deduce no aggregate's arguments (clang 14).
template <typename Owner, typename T>
StateField(const char*, T Owner::*) -> StateField<Owner, T>;

// True when the listed fields fill S up to its tail padding: a field missing
// from S::fields() makes this false.
template <typename S>
constexpr bool listsEveryField() {
    const std::size_t listed = std::apply(
        [](auto... field) { return (sizeof(typename decltype(field)::Type) + ... + std::size_t{0}); }, S::fields());
    return (listed + alignof(S) - 1) / alignof(S) * alignof(S) == sizeof(S);
}

// Whether two states hold the same bits in every listed field.
template <typename S>
bool sameStateBits(const S& a, const S& b);

namespace stateFieldsDetail {

inline bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
inline bool sameBits(std::int32_t a, std::int32_t b) {
    return a == b;
}
inline bool sameBits(bool a, bool b) {
    return a == b;
}
template <typename S>
bool sameBits(const S& a, const S& b) {
    return sameStateBits(a, b);
}

}  // namespace stateFieldsDetail

template <typename S>
bool sameStateBits(const S& a, const S& b) {
    return std::apply([&](auto... f) { return (stateFieldsDetail::sameBits(a.*f.member, b.*f.member) && ...); },
                      S::fields());
}
