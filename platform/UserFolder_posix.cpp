/*
 * Names the user's data folder from the environment and creates a folder path level by level.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/SystemReason.h"
#include "platform/UserFolder.h"

namespace vel {

std::string UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/veltrum/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/veltrum/";
    return {};
}

bool MakeFolders(const std::string& dir, std::string& reason) {
    // Each level in turn, from the root down; the ones there already stay as they are.
    for (std::size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
        // "/home/a/b" gives "/home", "/home/a" and then, with at at npos, the whole path. The
        // search starts at 1 to pass over the root slash.
        const std::string part = dir.substr(0, at);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = SystemReason(errno);
            return false;
        }
        if (at == std::string::npos) break;
    }
    // mkdir reports EEXIST for a plain file too, so only this check proves that dir is a folder;
    // an empty dir also fails here.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reason = SystemReason(ENOTDIR);
        return false;
    }
    return true;
}

}  // namespace vel
