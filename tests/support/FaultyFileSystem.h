#pragma once
// The real file system with faults that a test switches on.

#include <string>

#include "platform/FileSystem.h"

namespace vel::test {

class FaultyFileSystem final : public FileSystem {
public:
    // Each write stores only this many bytes and then fails, as on a full disk;
    // negative: writes work.
    long long WriteBudget = -1;
    bool FailReads = false;   // every read fails after opening: "Stream read error"
    bool FailOpens = false;   // every open for reading fails: "Cannot open file"
    bool FailCreates = false; // every replace fails to create: "Cannot create file"
    bool FailRenames = false;
    bool FailDeletes = false;
    int ReplaceCalls = 0;

    void ReadFileInto(const std::string& path, std::uint64_t maxBytes, std::uint64_t blockSize,
                      const std::function<char*(std::size_t)>& destination) override;
    void ReplaceContents(const std::string& path, std::string_view data) override;
    bool FileExists(const std::string& path) override { return real_.FileExists(path); }
    std::vector<DirEntry> ListDirectory(const std::string& dir) override {
        return real_.ListDirectory(dir);
    }
    bool RemoveFile(const std::string& path) override;
    bool RenameNoReplace(const std::string& from, const std::string& to) override;
    int RemoveLeftoverTemporaries(const std::string& dir) override {
        return real_.RemoveLeftoverTemporaries(dir);
    }

private:
    NativeFileSystem real_;
};

}  // namespace vel::test
