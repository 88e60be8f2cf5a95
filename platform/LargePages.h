#pragma once
// A hint for a large buffer that is about to be filled at once.

#include <cstddef>

namespace vel {

// Asks the system to back the whole 2 MiB blocks of [data, data + bytes) with large
// pages where it offers them on request (Linux's transparent huge pages): a fresh
// buffer of a large file then takes one page fault per 2 MiB instead of one per
// 4 KiB. Only a hint: what the memory holds and how much of it is resident do not
// change, and a system that declines (or Windows, where large pages need a
// privilege) leaves it as it was.
void AdviseLargePages(void* data, std::size_t bytes) noexcept;

}  // namespace vel
