#pragma once
// A command's standard input as UTF-8 text. A Windows console hands typed text over in
// its input code page, which is seldom UTF-8: it is read as UTF-16 instead. A file or
// a pipe gives its bytes as they are, on every OS.

#include <cstddef>
#include <optional>
#include <string>

namespace vel {

// Reads standard input to its end, but no more than most + 1 bytes, so that the caller
// can tell input longer than most. A Windows console's text ends at Ctrl+Z (what comes
// after it on that line is dropped) and comes as UTF-8. None when standard input leads
// nowhere (a Windows GUI program started from a console has none) or a read fails:
// part of an input is never taken for all of it.
std::optional<std::string> ReadStandardInput(std::size_t most);

}  // namespace vel
