#pragma once
// Where the program's per-user channels live (the instance marker, the show
// request, a command socket): a folder that no other local user can change. POSIX
// only; Windows keeps such objects in the logon session's own namespace.

#include <string>

namespace vel {

// True when path names a folder that only this user (and root) can change, as ssh
// judges the files it trusts: after resolving links, the folder is a directory
// owned by this user with no group or other write bit, and every folder above it is
// owned by this user or root and either closed to others' writes or sticky (as
// /tmp is). False when any of it cannot be looked at.
bool IsPrivateFolder(const std::string& path);

// The runtime folder chosen from runtime (the value of $XDG_RUNTIME_DIR, or null):
// runtime when it is absolute and IsPrivateFolder, else fallbackParent +
// "/veltrum-<uid>", made owner-only when missing, when it is a real folder (not a
// link) that passes the same check; "" when neither can be had, and then no channel
// may be opened. The result ends in "/".
std::string RuntimeFolderFrom(const char* runtime, const std::string& fallbackParent);

// RuntimeFolderFrom($XDG_RUNTIME_DIR, "/tmp"): the folder every channel of this user uses.
std::string UserRuntimeFolder();

}  // namespace vel
