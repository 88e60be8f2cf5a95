#include "platform/LargePages.h"

namespace vel {

// Large pages on Windows need a privilege: none are offered on request.
void AdviseLargePages(void*, std::size_t) noexcept {}

}  // namespace vel
