#pragma once
// Folders the program makes for itself.

#include <string>

namespace vel {

// Makes the folder at path (one level; its parent must exist) unless a folder is already
// there. True when a folder stands at path afterwards; a link is not taken for one.
bool EnsureFolder(const std::string& path);

// Whether a folder stands at path (a link to one counts: the user may have linked it).
bool IsFolder(const std::string& path);

}  // namespace vel
