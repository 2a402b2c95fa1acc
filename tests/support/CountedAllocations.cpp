/*
 * Replaces the global operator new and delete so that each call to new adds one to a call counter
 * and its requested size to a byte counter, then takes the memory from malloc; each delete form
 * hands it back to free. The counters are relaxed atomics, so totals stay exact across threads but
 * impose no ordering on other memory. A test reads countedAllocations or countedAllocationBytes
 * before and after the code it checks and compares the two readings.
 */
#include "tests/support/CountedAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};
std::atomic<long long> allocatedBytes{0};

void* counted(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocatedBytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    // Both counters move before malloc is tried, so a failed allocation is still counted; a
    // zero-byte request asks malloc for one byte so that new returns a real pointer.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The nothrow forms reuse counted and turn its bad_alloc into nullptr.
void* countedNoThrow(std::size_t size) noexcept {
    try {
        return counted(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

long countedAllocations() {
    return allocations.load(std::memory_order_relaxed);
}

long long countedAllocationBytes() {
    return allocatedBytes.load(std::memory_order_relaxed);
}

// Every form is replaced, so that no allocation pairs our delete with a
// sanitizer's new or the other way round.
void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return countedNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return countedNoThrow(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
