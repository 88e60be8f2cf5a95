#include "storage/MirroredFileSystem.h"

#include <utility>

namespace vel {

namespace {

// A local file patched in place: tells the layer once the patched bytes reached the disk
// and the file is closed, so the copy never reads a file still held for the patch.
class MirroredPatch final : public PatchableFile {
public:
    MirroredPatch(std::unique_ptr<PatchableFile> inner, std::function<void()> synced)
        : inner_(std::move(inner)), synced_(std::move(synced)) {}
    ~MirroredPatch() override {
        inner_.reset();
        if (!done_) return;
        try {
            synced_();
        } catch (...) {
            // Without memory for the copy's note the local patch still stands; the next
            // save's copy brings the shared one up to date.
        }
    }

    std::uint64_t Size() override { return inner_->Size(); }
    bool ReadAt(std::uint64_t offset, std::span<char> out) override {
        return inner_->ReadAt(offset, out);
    }
    bool WriteAt(std::uint64_t offset, std::string_view data) override {
        written_ = inner_->WriteAt(offset, data);
        done_ = false;
        return written_;
    }
    bool Sync() override {
        const bool synced = inner_->Sync();
        done_ = synced && written_;
        return synced;
    }
    std::string FailureReason() const override { return inner_->FailureReason(); }

private:
    std::unique_ptr<PatchableFile> inner_;
    std::function<void()> synced_;
    bool written_ = false;
    bool done_ = false;
};

}  // namespace

MirroredFileSystem::MirroredFileSystem(FileSystem& inner, std::string appDir)
    : ForwardingFileSystem(inner), appDir_(std::move(appDir)) {}

void MirroredFileSystem::SetCopy(std::unique_ptr<SharedCopy> copy) {
    {
        const std::lock_guard<std::mutex> lock(copyMutex_);
        std::swap(copy_, copy);
    }
    // The copy replaced ends here, outside the lock: no note waits for its end.
}

std::string MirroredFileSystem::LocalName(const std::string& path) const {
    if (path.size() <= appDir_.size() || path.compare(0, appDir_.size(), appDir_) != 0) return {};
    std::string name = path.substr(appDir_.size());
    if (name.find_first_of("/\\") != std::string::npos) return {};
    return name;
}

void MirroredFileSystem::Saved(const std::string& name) {
    const std::lock_guard<std::mutex> lock(copyMutex_);
    if (copy_ && !name.empty()) copy_->FileSaved(name);
}

bool MirroredFileSystem::RenameReplacing(const std::string& from, const std::string& to) {
    if (!Target().RenameReplacing(from, to)) return false;
    if (copy_) Saved(LocalName(to));
    return true;
}

std::unique_ptr<PatchableFile> MirroredFileSystem::OpenForPatch(const std::string& path) {
    std::unique_ptr<PatchableFile> file = Target().OpenForPatch(path);
    if (!file || !copy_) return file;
    std::string name = LocalName(path);
    if (name.empty()) return file;
    return std::make_unique<MirroredPatch>(std::move(file),
                                           [this, name = std::move(name)] { Saved(name); });
}

bool MirroredFileSystem::RemoveFile(const std::string& path) {
    if (!Target().RemoveFile(path)) return false;
    if (copy_) {
        const std::string name = LocalName(path);
        if (!name.empty()) copy_->FileRemoved(name);
    }
    return true;
}

bool MirroredFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    if (!Target().RenameNoReplace(from, to)) return false;
    if (copy_) {
        const std::string oldName = LocalName(from);
        const std::string newName = LocalName(to);
        if (!oldName.empty() && !newName.empty()) copy_->FileRenamed(oldName, newName);
    }
    return true;
}

}  // namespace vel
