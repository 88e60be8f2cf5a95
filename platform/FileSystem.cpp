#include "platform/FileSystem.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SystemReason.h"

namespace vel {

bool FileSystem::ReadDirectory(const std::string& dir, std::vector<DirEntry>& entries,
                               std::string&) {
    entries = ListDirectory(dir);
    return true;
}

void FileSystem::ReplaceContents(const std::string& path, std::string_view data) {
    std::unique_ptr<FileHold> held = HoldTarget(path);
    std::string tmpPath;
    std::unique_ptr<WritableFile> tmp = CreateTemporaryBeside(path, tmpPath);
    // Synced before the rename: otherwise a power cut could leave the new name on a
    // file whose bytes never reached the disk.
    bool written = tmp->Append(data) && tmp->Sync();
    std::string reason = written ? std::string() : tmp->FailureReason();
    if (!tmp->Close() && written) {
        written = false;
        reason = tmp->FailureReason();
    }
    tmp.reset();
    // Let go first: Windows cannot replace a file that is held open.
    held.reset();
    if (!written) {
        RemoveFile(tmpPath);
        throw EWriteError(path, reason);
    }
    ClearLastSystemError();
    if (!RenameReplacing(tmpPath, path)) {
        const std::string renameReason = SystemReasonFor(path, LastSystemError());
        RemoveFile(tmpPath);
        throw EFCreateError(path, renameReason);
    }
    // By now the new content is in place: a folder that cannot be synced does not make
    // the save a failed one.
    SyncFolder(ExtractFilePath(path));
}

bool FileSystem::PatchContents(const std::string& path, std::uint64_t size, std::uint64_t offset,
                               std::string_view before, std::string_view data) {
    std::unique_ptr<PatchableFile> file = OpenPatchTarget(path, size, offset, before, data.size());
    if (!file) return false;
    WritePatch(*file, path, offset, data);
    return true;
}

std::unique_ptr<PatchableFile> FileSystem::OpenPatchTarget(const std::string& path,
                                                           std::uint64_t size, std::uint64_t offset,
                                                           std::string_view before,
                                                           std::size_t dataSize) {
    if (offset < before.size() || offset + dataSize > size) return nullptr;
    std::unique_ptr<PatchableFile> file = OpenForPatch(path);
    if (!file || file->Size() != size) return nullptr;
    // The bytes the caller knows must still be there: a file that something else
    // replaced meanwhile is written whole, never patched blind.
    std::string found(before.size(), '\0');
    if (!file->ReadAt(offset - before.size(), found) || found != before) return nullptr;
    return file;
}

void FileSystem::WritePatch(PatchableFile& file, const std::string& path, std::uint64_t offset,
                            std::string_view data) {
    if (!file.WriteAt(offset, data) || !file.Sync()) throw EWriteError(path, file.FailureReason());
}

std::unique_ptr<PatchableFile> FileSystem::OpenForPatch(const std::string&) {
    return nullptr;
}

std::string FileSystem::ReadFile(const std::string& path, std::uint64_t maxBytes,
                                 std::uint64_t blockSize) {
    std::string bytes;
    ReadFileInto(path, maxBytes, blockSize, [&](std::size_t size) {
        bytes.resize(size);
        return bytes.data();
    });
    return bytes;
}

}  // namespace vel
