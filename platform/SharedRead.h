#pragma once
// Reading a file that the running program may be saving at the same moment.

#include <cstddef>
#include <functional>
#include <string>

namespace vel {

// Reads a regular file whole without locking it, so a save by the running program
// never fails because of this read: saves replace the file by a rename, and the
// open file keeps the content it had when it was opened. Never follows a symbolic
// link. destination(n) is called once, after the open and before reading, with the
// number of bytes that will be read, and returns where they go. Throws EFOpenError(path)
// when the file is missing, not a regular file or not readable; EReadError when fewer
// bytes arrive than its size promised.
void ReadFileShared(const std::string& path, const std::function<char*(std::size_t)>& destination);

// The same into a string.
std::string ReadFileShared(const std::string& path);

}  // namespace vel
