#pragma once
// Project files: AppDir + name + ".velp", records of 16 bytes, no header.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Session.h"
#include "platform/FileSystem.h"

namespace vel {

inline constexpr std::string_view kProjectExtension = ".velp";
inline constexpr std::size_t kRecordSize = sizeof(TSession);
// SessionCount is 32-bit: a file with more records than that cannot be listed whole,
// and the program refuses to open it.
inline constexpr std::uint64_t kMaxProjectRecords = INT32_MAX;

// AppDir + name + ".velp", joined without change.
std::string ProjectFileName(const std::string& appDir, const std::string& name);

// False for names whose file cannot stand in AppDir: the system's file-name rule
// (FileNameProblem: "/", NUL, too long, and what else the system refuses).
bool IsUsableProjectName(const std::string& name);

// The file that the project name stands for: ProjectFileName when it exists or
// when no spelling of it exists; otherwise the existing file whose extension
// differs only in letter case (Name.VELP), so that file is the one opened,
// saved, deleted and renamed.
std::string ResolveProjectFile(FileSystem& fs, const std::string& appDir, const std::string& name);

// Record bytes to sessions (trailing bytes of a partial record are ignored) and back.
std::vector<TSession> DecodeSessions(std::string_view bytes);
std::string EncodeSessions(std::span<const TSession> sessions);

// The records' bytes as they lie in memory, which is how they lie in the file.
std::string_view RecordBytes(std::span<const TSession> sessions);

}  // namespace vel
