#include "platform/LargePages.h"

namespace vel {

void AdviseLargePages(void*, std::size_t) noexcept {}

}  // namespace vel
