/*
 * Keeps a whole file system in one ordered map, Files, from full path to content.
 * CreateTemporaryBeside enters an empty file under a fresh name, the MemoryFile it returns appends
 * to that entry, and RenameReplacing moves the content to its final key. MemoryFile holds a
 * reference to the same map, so the file system must outlive it. A folder has no entry of its own:
 * it shows only as a prefix of some path.
 */
#include "tests/support/InMemoryFileSystem.h"

#include <cstring>

#include "platform/Errors.h"

namespace vel::test {

namespace {

constexpr const char* kTemporaryPrefix = ".mem-";

// Keeps the slash: "a/b.txt" gives "a/" and "b.txt" gives "", so a dir compared with the result
// must end in "/".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class MemoryFile final : public WritableFile {
public:
    MemoryFile(std::map<std::string, std::string>& files, std::string path)
        : files_(files), path_(std::move(path)) {}
    bool Append(std::string_view data) override {
        // Looked up afresh on each call: once the file is renamed or removed, appending fails
        // instead of using a stale iterator.
        const auto file = files_.find(path_);
        if (file == files_.end()) return false;
        file->second.append(data);
        return true;
    }
    bool Sync() override { return files_.count(path_) != 0; }
    bool Close() override { return files_.count(path_) != 0; }

private:
    std::map<std::string, std::string>& files_;
    std::string path_;
};

}  // namespace

void InMemoryFileSystem::ReadFileInto(const std::string& path, std::uint64_t maxBytes,
                                      std::uint64_t blockSize,
                                      const std::function<char*(std::size_t)>& destination) {
    const auto file = Files.find(path);
    if (file == Files.end()) throw EFOpenError(path);
    std::uint64_t size = file->second.size();
    if (size > maxBytes) size = maxBytes;
    // Whole blocks only, after the limit: 100 bytes with blocks of 16 give 96. The test also keeps
    // a block size of 0 from dividing.
    if (blockSize > 1) size -= size % blockSize;
    char* bytes = destination(static_cast<std::size_t>(size));
    if (size > 0) std::memcpy(bytes, file->second.data(), static_cast<std::size_t>(size));
}

std::unique_ptr<FileHold> InMemoryFileSystem::HoldTarget(const std::string& path) {
    return Files.count(path) ? std::make_unique<FileHold>() : nullptr;
}

std::unique_ptr<WritableFile> InMemoryFileSystem::CreateTemporaryBeside(const std::string& path,
                                                                        std::string& tmpPath) {
    // made_ only grows, so a name is not handed out twice; the loop steps over names already in
    // Files.
    do {
        tmpPath = FolderOf(path) + kTemporaryPrefix + std::to_string(++made_);
    } while (Files.count(tmpPath));
    Files[tmpPath];
    return std::make_unique<MemoryFile>(Files, tmpPath);
}

bool InMemoryFileSystem::RenameReplacing(const std::string& from, const std::string& to) {
    const auto file = Files.find(from);
    if (file == Files.end()) return false;
    // Taken out before the target is written, so renaming a file to itself keeps its content.
    std::string content = std::move(file->second);
    Files.erase(file);
    Files[to] = std::move(content);
    return true;
}

std::vector<DirEntry> InMemoryFileSystem::ListDirectory(const std::string& dir) {
    std::vector<DirEntry> entries;
    for (const auto& [path, content] : Files) {
        if (FolderOf(path) == dir) entries.push_back({path.substr(dir.size()), true});
    }
    return entries;
}

bool InMemoryFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    if (Files.count(to) || !Files.count(from)) return false;
    return RenameReplacing(from, to);
}

int InMemoryFileSystem::RemoveLeftoverTemporaries(const std::string& dir) {
    int removed = 0;
    for (auto file = Files.begin(); file != Files.end();) {
        // The folder test comes first: it proves the path is at least dir.size() long, without
        // which compare could throw.
        if (FolderOf(file->first) == dir &&
            file->first.compare(dir.size(), std::strlen(kTemporaryPrefix), kTemporaryPrefix) == 0) {
            file = Files.erase(file);
            ++removed;
        } else {
            ++file;
        }
    }
    return removed;
}

}  // namespace vel::test
