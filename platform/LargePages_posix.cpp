#include "platform/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace vel {

void AdviseLargePages(void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kBlock = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kBlock - 1) & ~(kBlock - 1);
    const std::uintptr_t last = (start + bytes) & ~(kBlock - 1);
    // Smaller buffers, or ones without a whole block, take ordinary pages.
    if (data && last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace vel
