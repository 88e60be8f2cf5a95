#pragma once

#include <string>

namespace vel {

constexpr char kPathDelim = '/';

// Full path of the running executable, links resolved.
std::string ExecutablePath();

// The directory part of a path, with its trailing separator ("" when there is none).
std::string ExtractFilePath(const std::string& path);

}  // namespace vel
