#include "platform/LargePages.h"

namespace vel {

void AdviseLargePages(void*, std::size_t) noexcept {}

// Large pages on Windows need a privilege: none are offered on request.
std::size_t LargePageBlock() noexcept {
    return 0;
}

}  // namespace vel
