#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/RuntimeFolder.h"

namespace vel {

namespace {

// A folder above ours: someone else who may write it could put another folder in
// ours' place, unless the sticky bit keeps each entry to its owner.
bool IsSafeParent(const struct stat& st) {
    if (!S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != 0 && st.st_uid != ::geteuid()) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

bool IsSafeFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

bool IsPrivateFolder(const std::string& path) {
    char resolved[PATH_MAX];
    if (path.empty() || !::realpath(path.c_str(), resolved)) return false;
    std::string folder = resolved;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !IsSafeFolder(st)) return false;
    while (folder != "/") {
        const std::size_t slash = folder.find_last_of('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
        if (::stat(folder.c_str(), &st) != 0 || !IsSafeParent(st)) return false;
    }
    return true;
}

std::string RuntimeFolderFrom(const char* runtime, const std::string& fallbackParent) {
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) {
        std::string folder = runtime;
        if (folder.back() != '/') folder += '/';
        return folder;
    }
    std::string folder = fallbackParent;
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += "veltrum-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
    // Someone else may have put a link or a folder of theirs there first.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !IsPrivateFolder(folder)) {
        return "";
    }
    return folder + "/";
}

std::string UserRuntimeFolder() {
    return RuntimeFolderFrom(std::getenv("XDG_RUNTIME_DIR"), "/tmp");
}

}  // namespace vel
