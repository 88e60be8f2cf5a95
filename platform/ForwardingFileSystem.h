#pragma once
// A file system that passes every call on to another one. A layer that changes a few
// calls derives from this and overrides only those: a call added to FileSystem is
// forwarded here, once, and no layer leaves it to FileSystem's default unseen.

#include "platform/FileSystem.h"

namespace vel {

class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& target) : target_(target) {}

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
    std::unique_ptr<PatchableFile> OpenForPatch(const std::string& path) override {
        return target_.OpenForPatch(path);
    }
    bool FileExists(const std::string& path) override { return target_.FileExists(path); }
    std::vector<DirEntry> ListDirectory(const std::string& dir) override {
        return target_.ListDirectory(dir);
    }
    bool ReadDirectory(const std::string& dir, std::vector<DirEntry>& entries,
                       std::string& reason) override {
        return target_.ReadDirectory(dir, entries, reason);
    }
    bool RemoveFile(const std::string& path) override { return target_.RemoveFile(path); }
    bool RenameNoReplace(const std::string& from, const std::string& to) override {
        return target_.RenameNoReplace(from, to);
    }
    int RemoveLeftoverTemporaries(const std::string& dir) override {
        return target_.RemoveLeftoverTemporaries(dir);
    }

private:
    FileSystem& target_;
};

}  // namespace vel
