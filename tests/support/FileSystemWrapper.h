#pragma once
// A file system that passes every call on to another one: the base of the test
// doubles, which change only the calls they are about. Doubles stack, one wrapping
// another, so their faults add up.

#include "platform/FileSystem.h"

namespace vel::test {

class FileSystemWrapper : public FileSystem {
public:
    explicit FileSystemWrapper(FileSystem& target) : target_(target) {}

    FileSystem& Target() const { return target_; }

    void ReadFileInto(const std::string& path, std::uint64_t maxBytes, std::uint64_t blockSize,
                      const std::function<char*(std::size_t)>& destination) override {
        target_.ReadFileInto(path, maxBytes, blockSize, destination);
    }
    std::unique_ptr<FileHold> HoldTarget(const std::string& path) override {
        return target_.HoldTarget(path);
    }
    std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string& path,
                                                        std::string& tmpPath) override {
        return target_.CreateTemporaryBeside(path, tmpPath);
    }
    bool RenameReplacing(const std::string& from, const std::string& to) override {
        return target_.RenameReplacing(from, to);
    }
    bool SyncFolder(const std::string& dir) override { return target_.SyncFolder(dir); }
    bool FileExists(const std::string& path) override { return target_.FileExists(path); }
    std::vector<DirEntry> ListDirectory(const std::string& dir) override {
        return target_.ListDirectory(dir);
    }
    // The failure is the target's; the entries are this double's own ListDirectory, which
    // a double may change.
    bool ReadDirectory(const std::string& dir, std::vector<DirEntry>& entries,
                       std::string& reason) override {
        if (!target_.ReadDirectory(dir, entries, reason)) return false;
        entries = ListDirectory(dir);
        return true;
    }
    bool RemoveFile(const std::string& path) override { return target_.RemoveFile(path); }
    bool RenameNoReplace(const std::string& from, const std::string& to) override {
        return target_.RenameNoReplace(from, to);
    }
    int RemoveLeftoverTemporaries(const std::string& dir) override {
        return target_.RemoveLeftoverTemporaries(dir);
    }
    std::unique_ptr<PatchableFile> OpenForPatch(const std::string& path) override {
        return target_.OpenForPatch(path);
    }

private:
    FileSystem& target_;
};

}  // namespace vel::test
