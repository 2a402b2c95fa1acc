#include "tests/stack-alignment/MisalignedCall.h"

#include <vector>

extern "C" std::uint32_t quorlCallWithStackOffset(const void* function, const std::uint32_t* words, std::uint32_t count,
                                                  std::uint32_t offset);
extern "C" std::uint32_t quorlStackPointerAtEntry();

// Written in assembly so that no compiler-made prologue realigns the stack
// between the chosen offset and the call. The arguments are copied to a
// 16-byte boundary plus the offset; the call's return address then sits just
// below, as a host's own call would leave it.
asm(R"(
    .text
    .p2align 4
    .globl _quorlCallWithStackOffset
_quorlCallWithStackOffset:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    leal 0(,%ecx,4), %eax
    movl %esp, %edi
    subl %eax, %edi
    subl $32, %edi
    andl $-16, %edi
    addl 20(%ebp), %edi
    movl %edi, %esp
    cld
    rep movsl
    call *8(%ebp)
    leal -8(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebp
    ret

    .p2align 4
    .globl _quorlStackPointerAtEntry
_quorlStackPointerAtEntry:
    movl %esp, %eax
    ret
)");

std::uint32_t callMisaligned(const void* function, std::initializer_list<std::uint32_t> words, int offset) {
    const std::vector<std::uint32_t> copy(words);
    return quorlCallWithStackOffset(function, copy.data(), static_cast<std::uint32_t>(copy.size()),
                                    static_cast<std::uint32_t>(offset));
}

int measuredCallOffset(int offset) {
    // At entry the return address is on top: the call happened 4 bytes higher.
    const std::uint32_t atEntry = callMisaligned(reinterpret_cast<const void*>(&quorlStackPointerAtEntry), {}, offset);
    return static_cast<int>((atEntry + 4u) % 16u);
}
