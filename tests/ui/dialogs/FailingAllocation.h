#pragma once
// The program that links FailingAllocation.cpp has its own global operator new:
// once armed, the next allocation of at least the given size on this thread
// throws std::bad_alloc, so that a test can make a handler fail where it allocates.

#include <cstddef>

namespace vel::test {

void FailNextAllocationOfAtLeast(std::size_t bytes);
bool AllocationFailurePending();  // armed and not yet hit
void DisarmAllocationFailure();

}  // namespace vel::test
