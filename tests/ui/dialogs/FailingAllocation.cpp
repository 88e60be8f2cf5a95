#include "tests/ui/dialogs/FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::size_t failFrom = 0;  // 0: not armed

}  // namespace

namespace vel::test {

void FailNextAllocationOfAtLeast(std::size_t bytes) {
    failFrom = bytes == 0 ? 1 : bytes;
}

bool AllocationFailurePending() {
    return failFrom != 0;
}

void DisarmAllocationFailure() {
    failFrom = 0;
}

}  // namespace vel::test

// The array and nothrow forms of the standard library go through these two.
void* operator new(std::size_t size) {
    if (failFrom != 0 && size >= failFrom) {
        failFrom = 0;
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
