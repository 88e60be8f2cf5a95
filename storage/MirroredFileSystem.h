#pragma once
// The local file system with a shared-folder copy following it: each file of AppDir that
// a save replaced or patched in place, a delete removed or a rename moved is handed to the
// SharedCopy after the local step has succeeded. Every other call goes to the inner file
// system unchanged, so with no copy set the program does exactly what it did without this
// layer.

#include <memory>
#include <mutex>
#include <string>

#include "platform/ForwardingFileSystem.h"
#include "storage/SharedCopy.h"

namespace vel {

class MirroredFileSystem final : public ForwardingFileSystem {
public:
    MirroredFileSystem(FileSystem& inner, std::string appDir);

    // The copy that follows from now on; null for none. The one it replaces is ended
    // (SharedCopy's destructor) after this returns.
    void SetCopy(std::unique_ptr<SharedCopy> copy);
    SharedCopy* Copy() const { return copy_.get(); }
    const std::string& AppDir() const { return appDir_; }

    bool RenameReplacing(const std::string& from, const std::string& to) override;
    // The copy follows a patch once its bytes are on the disk and the file is let go,
    // which may be on the thread that writes the autosave behind.
    std::unique_ptr<PatchableFile> OpenForPatch(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    bool RenameNoReplace(const std::string& from, const std::string& to) override;

private:
    // The name within AppDir of a path directly in it; empty for any other path.
    std::string LocalName(const std::string& path) const;
    void Saved(const std::string& name);

    const std::string appDir_;
    // Set on the GUI thread; a patch's note may come from the writer thread, so the
    // copy is swapped and told under the lock.
    std::mutex copyMutex_;
    std::unique_ptr<SharedCopy> copy_;
};

}  // namespace vel
