#include "core/ProjectFile.h"

#include <algorithm>
#include <cstring>

#include "platform/FileName.h"
#include "platform/Text.h"

namespace vel {

std::string ProjectFileName(const std::string& appDir, const std::string& name) {
    return appDir + name + std::string(kProjectExtension);
}

bool IsUsableProjectName(const std::string& name) {
    return FileNameProblem(name, kProjectExtension).empty();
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
    // TSession is the record as it lies on disk, but the bytes may sit at any address:
    // copy them in one piece rather than read them through a cast.
    std::vector<TSession> sessions(bytes.size() / kRecordSize);
    if (!sessions.empty()) {
        std::memcpy(sessions.data(), bytes.data(), sessions.size() * kRecordSize);
    }
    return sessions;
}

std::string_view RecordBytes(std::span<const TSession> sessions) {
    return {reinterpret_cast<const char*>(sessions.data()), sessions.size_bytes()};
}

std::string EncodeSessions(std::span<const TSession> sessions) {
    return std::string(RecordBytes(sessions));
}

}  // namespace vel
