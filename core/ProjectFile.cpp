#include "core/ProjectFile.h"

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

namespace vel {

std::string ProjectFileName(const std::string& appDir, const std::string& name) {
    return appDir + name + std::string(kProjectExtension);
}

bool IsUsableProjectName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string ResolveProjectFile(FileSystem& fs, const std::string& appDir, const std::string& name) {
    std::string path = ProjectFileName(appDir, name);
    if (!IsUsableProjectName(name) || fs.FileExists(path)) return path;

    // Only the extension's letter case may differ; the name part must match as typed.
    const std::string wanted = AsciiLower(name + std::string(kProjectExtension));
    std::string best;
    for (const DirEntry& entry : fs.ListDirectory(appDir)) {
        if (!entry.IsRegularFile || entry.Name.size() != wanted.size()) continue;
        if (entry.Name.compare(0, name.size(), name) != 0) continue;
        if (AsciiLower(entry.Name) != wanted) continue;
        // Several spellings: take the same one every time, whatever the listing order.
        if (best.empty() || entry.Name < best) best = entry.Name;
    }
    return best.empty() ? path : appDir + best;
}

std::vector<TSession> DecodeSessions(std::string_view bytes) {
    // reserve + push_back rather than a sized vector: the 16 MB of a big project
    // are then written once, not zeroed first.
    const std::size_t count = bytes.size() / kRecordSize;
    std::vector<TSession> sessions;
    sessions.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        TSession s;
        std::memcpy(&s, bytes.data() + i * kRecordSize, kRecordSize);
        sessions.push_back(s);
    }
    return sessions;
}

std::string EncodeSessions(const std::vector<TSession>& sessions) {
    // TSession is the record as it lies on disk: its bytes are the file's.
    if (sessions.empty()) return {};
    return std::string(reinterpret_cast<const char*>(sessions.data()),
                       sessions.size() * kRecordSize);
}

}  // namespace vel
