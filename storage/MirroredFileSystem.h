#pragma once
// The local file system with a shared-folder copy following it: each file of AppDir that
// a save replaced, a delete removed or a rename moved is handed to the SharedCopy after
// the local step has succeeded. Everything else goes to the inner file system unchanged,
// so with no copy set the program does exactly what it did without this layer.

#include <memory>
#include <mutex>
#include <string>

#include "platform/FileSystem.h"
#include "storage/SharedCopy.h"

namespace vel {

class MirroredFileSystem final : public FileSystem {
public:
    MirroredFileSystem(FileSystem& inner, std::string appDir);

    // The copy that follows from now on; null for none. The one it replaces is ended
    // (SharedCopy's destructor) after this returns.
    void SetCopy(std::unique_ptr<SharedCopy> copy);
    SharedCopy* Copy() const { return copy_.get(); }
    const std::string& AppDir() const { return appDir_; }

    void ReadFileInto(const std::string& path, std::uint64_t maxBytes, std::uint64_t blockSize,
                      const std::function<char*(std::size_t)>& destination) override;
    std::unique_ptr<FileHold> HoldTarget(const std::string& path) override;
    std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string& path,
                                                        std::string& tmpPath) override;
    bool RenameReplacing(const std::string& from, const std::string& to) override;
    bool SyncFolder(const std::string& dir) override;
    bool FileExists(const std::string& path) override;
    std::vector<DirEntry> ListDirectory(const std::string& dir) override;
    bool RemoveFile(const std::string& path) override;
    bool RenameNoReplace(const std::string& from, const std::string& to) override;
    int RemoveLeftoverTemporaries(const std::string& dir) override;

private:
    // The name within AppDir of a path directly in it; empty for any other path.
    std::string LocalName(const std::string& path) const;

    FileSystem& inner_;
    const std::string appDir_;
    std::unique_ptr<SharedCopy> copy_;
};

}  // namespace vel
