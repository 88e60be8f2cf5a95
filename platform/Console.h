#pragma once
// Where a command's output goes. A Windows GUI program has no console of its own:
// started from one, it writes to that of its parent. POSIX has nothing to do.

namespace vel {

// Makes standard output and error reach the parent's console when they lead
// nowhere; leaves streams that were redirected (to a file, a pipe) as they are.
void UseParentConsole();

}  // namespace vel
