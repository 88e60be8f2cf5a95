#include "storage/MirroredFileSystem.h"

#include <utility>

namespace vel {

MirroredFileSystem::MirroredFileSystem(FileSystem& inner, std::string appDir)
    : inner_(inner), appDir_(std::move(appDir)) {}

void MirroredFileSystem::SetCopy(std::unique_ptr<SharedCopy> copy) {
    std::swap(copy_, copy);
}

std::string MirroredFileSystem::LocalName(const std::string& path) const {
    if (path.size() <= appDir_.size() || path.compare(0, appDir_.size(), appDir_) != 0) return {};
    std::string name = path.substr(appDir_.size());
    if (name.find_first_of("/\\") != std::string::npos) return {};
    return name;
}

void MirroredFileSystem::ReadFileInto(const std::string& path, std::uint64_t maxBytes,
                                      std::uint64_t blockSize,
                                      const std::function<char*(std::size_t)>& destination) {
    inner_.ReadFileInto(path, maxBytes, blockSize, destination);
}

std::unique_ptr<FileHold> MirroredFileSystem::HoldTarget(const std::string& path) {
    return inner_.HoldTarget(path);
}

std::unique_ptr<WritableFile> MirroredFileSystem::CreateTemporaryBeside(const std::string& path,
                                                                        std::string& tmpPath) {
    return inner_.CreateTemporaryBeside(path, tmpPath);
}

bool MirroredFileSystem::RenameReplacing(const std::string& from, const std::string& to) {
    if (!inner_.RenameReplacing(from, to)) return false;
    if (copy_) {
        const std::string name = LocalName(to);
        if (!name.empty()) copy_->FileSaved(name);
    }
    return true;
}

bool MirroredFileSystem::SyncFolder(const std::string& dir) {
    return inner_.SyncFolder(dir);
}

bool MirroredFileSystem::FileExists(const std::string& path) {
    return inner_.FileExists(path);
}

std::vector<DirEntry> MirroredFileSystem::ListDirectory(const std::string& dir) {
    return inner_.ListDirectory(dir);
}

bool MirroredFileSystem::RemoveFile(const std::string& path) {
    if (!inner_.RemoveFile(path)) return false;
    if (copy_) {
        const std::string name = LocalName(path);
        if (!name.empty()) copy_->FileRemoved(name);
    }
    return true;
}

bool MirroredFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    if (!inner_.RenameNoReplace(from, to)) return false;
    if (copy_) {
        const std::string oldName = LocalName(from);
        const std::string newName = LocalName(to);
        if (!oldName.empty() && !newName.empty()) copy_->FileRenamed(oldName, newName);
    }
    return true;
}

int MirroredFileSystem::RemoveLeftoverTemporaries(const std::string& dir) {
    return inner_.RemoveLeftoverTemporaries(dir);
}

}  // namespace vel
