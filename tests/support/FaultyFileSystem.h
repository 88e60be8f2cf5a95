#pragma once
// A file system (the real one unless told otherwise) with faults that a test switches on.

#include <functional>
#include <string>

#include "tests/support/FileSystemWrapper.h"

namespace vel::test {

class FaultyFileSystem final : public FileSystemWrapper {
public:
    FaultyFileSystem() : FileSystemWrapper(DefaultFileSystem()) {}
    explicit FaultyFileSystem(FileSystem& target) : FileSystemWrapper(target) {}

    // A save's file stores only this many bytes and then fails, as on a full disk, and
    // says so as the real file's failure would (a write in place larger than what is
    // left stores nothing); negative: writes work.
    long long WriteBudget = -1;
    bool FailReads = false;    // every read fails after opening: "Stream read error"
    bool FailOpens = false;    // every open for reading fails: "Cannot open file"
    bool FailCreates = false;  // every replace or write in place fails: "Cannot create file"
    bool FailRenames = false;
    bool FailDeletes = false;
    int ReplaceCalls = 0;  // saves begun (each holds or opens its target first)
    // Called with the target as each save begins, to look at the world meanwhile.
    std::function<void(const std::string&)> OnReplace;

    void ReadFileInto(const std::string& path, std::uint64_t maxBytes, std::uint64_t blockSize,
                      const std::function<char*(std::size_t)>& destination) override;
    std::unique_ptr<FileHold> HoldTarget(const std::string& path) override;
    std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string& path,
                                                        std::string& tmpPath) override;
    bool RemoveFile(const std::string& path) override;
    bool RenameNoReplace(const std::string& from, const std::string& to) override;
    std::unique_ptr<PatchableFile> OpenForPatch(const std::string& path) override;
};

}  // namespace vel::test
