/*
 * Replaces the program's global operator new and delete so that a test can make one chosen
 * allocation fail. The armed size sits in a per-thread variable that the plain and the aligned
 * throwing forms check; the array and nothrow forms go through those two, so they obey the same
 * arming. Blocks come from malloc or from the aligned allocator, and the deletes keep the same
 * split: a form that takes an alignment must free what an aligned new gave. Linking this in
 * changes allocation for the whole program, armed or not.
 */
#include "tests/ui/dialogs/FailingAllocation.h"

#include <cstdlib>
#include <new>
#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

// Per thread, so that an allocation on another thread neither fails nor uses up the failure armed
// here.
thread_local std::size_t failFrom = 0;  // 0: not armed

}  // namespace

namespace vel::test {

void FailNextAllocationOfAtLeast(std::size_t bytes) {
    // Zero would read as not armed, so it becomes 1: the next request of one byte or more then
    // fails.
    failFrom = bytes == 0 ? 1 : bytes;
}

bool AllocationFailurePending() {
    return failFrom != 0;
}

void DisarmAllocationFailure() {
    failFrom = 0;
}

}  // namespace vel::test

// The array forms of the standard library go through these; the nothrow forms are given
// below, since a sanitizer's runtime brings its own of every form not given here, whose
// blocks these deletes could not free.
void* operator new(std::size_t size) {
    if (failFrom != 0 && size >= failFrom) {
        // Disarmed before the throw, so one arming gives one failure and the code that reports it
        // can allocate again.
        failFrom = 0;
        throw std::bad_alloc();
    }
    // malloc may give null for zero bytes, but operator new must give a real pointer, so one byte
    // is asked for instead.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

// The aligned form too: a large session list is allocated on large-page blocks.
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (failFrom != 0 && size >= failFrom) {
        failFrom = 0;
        throw std::bad_alloc();
    }
    const auto align = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment: 100 bytes at 64 become (100
    // + 63) / 64 * 64 = 128. A request for zero takes one full alignment unit.
    const std::size_t rounded = size == 0 ? align : (size + align - 1) / align * align;
    // Near the top of size_t the sum wraps round and the result comes out smaller than the
    // request; without this test a tiny block would be handed out for a huge size.
    if (rounded < size) throw std::bad_alloc();
#ifdef _WIN32
    if (void* block = _aligned_malloc(rounded, align)) return block;
#else
    if (void* block = std::aligned_alloc(align, rounded)) return block;
#endif
    throw std::bad_alloc();
}

void operator delete(void* block, std::align_val_t) noexcept {
#ifdef _WIN32
    // Memory from _aligned_malloc may not go to free, which is why the aligned deletes are kept
    // apart from the plain ones.
    _aligned_free(block);
#else
    std::free(block);
#endif
}

void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept {
    operator delete(block, alignment);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        // Going through the throwing form keeps the armed failure in force here too; the caller
        // sees it as a null pointer.
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return operator new(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return operator new(size, alignment, std::nothrow);
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    operator delete(block);
}

void operator delete[](void* block) noexcept {
    operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    operator delete(block);
}

void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    operator delete(block, alignment);
}

void operator delete[](void* block, std::align_val_t alignment) noexcept {
    operator delete(block, alignment);
}

void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept {
    operator delete(block, alignment);
}

void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    operator delete(block, alignment);
}
