#pragma once
// Files held in memory: for the fuzzer, which must not touch the disk, and for tests
// that want a folder of any shape at no cost. Paths are plain strings; a folder is
// whatever precedes a file's last "/". Nothing is locked, every sync succeeds.

#include <map>
#include <string>

#include "platform/FileSystem.h"

namespace vel::test {

class InMemoryFileSystem final : public FileSystem {
public:
    std::map<std::string, std::string> Files;  // full path -> content

    void ReadFileInto(const std::string& path, std::uint64_t maxBytes, std::uint64_t blockSize,
                      const std::function<char*(std::size_t)>& destination) override;
    std::unique_ptr<FileHold> HoldTarget(const std::string& path) override;
    std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string& path,
                                                        std::string& tmpPath) override;
    bool RenameReplacing(const std::string& from, const std::string& to) override;
    bool SyncFolder(const std::string&) override { return true; }
    bool FileExists(const std::string& path) override { return Files.count(path) != 0; }
    std::vector<DirEntry> ListDirectory(const std::string& dir) override;
    bool RemoveFile(const std::string& path) override { return Files.erase(path) != 0; }
    bool RenameNoReplace(const std::string& from, const std::string& to) override;
    // Removes the ".mem-" files that CreateTemporaryBeside names.
    int RemoveLeftoverTemporaries(const std::string& dir) override;

private:
    int made_ = 0;
};

}  // namespace vel::test
