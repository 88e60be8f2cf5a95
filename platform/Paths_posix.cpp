/*
 * Finds the executable through the /proc/self/exe link and cuts paths after their last slash:
 * "/opt/a/b" gives "/opt/a/".
 */
#include <stdlib.h>

#include "platform/Paths.h"

namespace vel {

std::string ExecutablePath() {
    char* resolved = ::realpath("/proc/self/exe", nullptr);
    if (!resolved) return "";
    std::string path = resolved;
    ::free(resolved);
    return path;
}

std::string ExtractFilePath(const std::string& path) {
    const std::size_t slash = path.rfind(kPathDelim);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace vel
