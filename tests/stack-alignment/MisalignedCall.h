#pragma once
// Calls a 32-bit cdecl function the way a host built with another compiler
// may call a plug-in: such hosts promise only 4-byte stack alignment, so the
// stack pointer at the call instruction can sit 4, 8 or 12 bytes past a
// 16-byte boundary. i686 only.
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

// One 32-bit stack word per argument; returns what the function left in EAX.
std::uint32_t callMisaligned(const void* function, std::initializer_list<std::uint32_t> words, int offset);

// The offset from a 16-byte boundary that a function called through
// callMisaligned finds, measured by a function that reads its stack pointer.
int measuredCallOffset(int offset);

template <typename T>
std::uint32_t stackWord(T value) {
    if constexpr (std::is_pointer_v<T>)
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value));
    else if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<std::uint32_t>(static_cast<float>(value));
    else
        return static_cast<std::uint32_t>(value);
}
