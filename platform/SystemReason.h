#pragma once
// The system's reason for a failed call, in plain words for the error box.

#include <cstdint>
#include <string>

namespace vel {

// Words this program uses itself, for causes that no system code names.
inline constexpr const char* kReasonAccessDenied = "Access denied";
inline constexpr const char* kReasonReadOnlyFile = "The file is read-only";
inline constexpr const char* kReasonDiskFull = "No space left on the disk";
inline constexpr const char* kReasonLocked = "Another program has the file open";
inline constexpr const char* kReasonNotAFile = "It is not an ordinary file";
inline constexpr const char* kReasonShrank = "The file became shorter while it was read";
inline constexpr const char* kReasonBadName =
    "The name holds a character that file names do not allow";

// The calling thread's last system error (errno; GetLastError() on Windows). Read it
// right after the failing call: most other calls overwrite it.
int LastSystemError();
// Sets it to 0, so a failure that a call does not explain is told apart.
void ClearLastSystemError();

// Plain words for a system error code; empty for 0.
std::string SystemReason(int code);

// The same for a failure with the file at path: an access refused on a file that is
// marked read-only says so.
std::string SystemReasonFor(const std::string& path, int code);

// "The file is larger than <what>".
std::string LargerThanReason(const std::string& what);

}  // namespace vel
