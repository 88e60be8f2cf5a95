/*
 * Passes calls on to the wrapped file system and keeps a ledger of what was synced, so that a
 * power cut can be played out on the disk. CreateTemporaryBeside starts a byte count that the
 * returned file updates; RenameReplacing carries it to the new name and stores what an undo needs;
 * SyncFolder drops a folder's pending name changes. DropUnsyncedData works from this ledger and
 * edits the disk directly, past the wrapped file system.
 */
#include "tests/support/FaultInjectionFileSystem.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Paths.h"

namespace vel::test {

namespace {

// The disk as it is, past every lock: this double stands for the disk itself.
std::optional<std::string> ReadRaw(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link yields nullopt, as a folder or a missing
    // path does.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void RemoveRaw(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Counts into a record shared with files_, so the count stays right after a rename moves the
// record to another name. It refers to the file system's Events and must not outlive it.
class RecordingFile final : public WritableFile {
public:
    RecordingFile(std::unique_ptr<WritableFile> file, std::shared_ptr<FaultInjectionFileSystem::Written> written,
                  std::string path, std::vector<std::string>& events)
        : file_(std::move(file)), written_(std::move(written)), path_(std::move(path)),
          events_(events) {}
    bool Append(std::string_view data) override {
        // Only what the system took counts; a short write is not told apart here.
        const bool ok = file_->Append(data);
        if (ok) written_->Size += data.size();
        return ok;
    }
    bool Sync() override {
        const bool ok = file_->Sync();
        if (ok) {
            // After 10 bytes, a sync and 4 more bytes, Size is 14 and Synced 10: a cut leaves 10.
            written_->Synced = written_->Size;
            events_.push_back("sync " + path_);
        }
        return ok;
    }
    bool Close() override { return file_->Close(); }

private:
    std::unique_ptr<WritableFile> file_;
    std::shared_ptr<FaultInjectionFileSystem::Written> written_;
    std::string path_;
    std::vector<std::string>& events_;
};

}  // namespace

std::unique_ptr<WritableFile> FaultInjectionFileSystem::CreateTemporaryBeside(
    const std::string& path, std::string& tmpPath) {
    auto file = FileSystemWrapper::CreateTemporaryBeside(path, tmpPath);
    auto written = std::make_shared<Written>();
    files_[tmpPath] = written;
    created_[ExtractFilePath(tmpPath)].insert(tmpPath);
    return std::make_unique<RecordingFile>(std::move(file), written, tmpPath, Events);
}

bool FaultInjectionFileSystem::RenameReplacing(const std::string& from, const std::string& to) {
    // Read now, because the rename destroys the old content. Only its synced part is kept below; a
    // file without a record counts as wholly synced.
    std::optional<std::string> before = ReadRaw(to);
    if (before) {
        const auto known = files_.find(to);
        if (known != files_.end()) before->resize(known->second->Synced);
    }
    if (!FileSystemWrapper::RenameReplacing(from, to)) return false;
    Events.push_back("replace " + from + " " + to);

    std::set<std::string>& created = created_[ExtractFilePath(from)];
    const bool fromWasNew = created.erase(from) > 0;
    renames_[ExtractFilePath(to)].push_back({from, to, fromWasNew, std::move(before)});
    const auto moved = files_.find(from);
    if (moved != files_.end()) {
        files_[to] = moved->second;
        files_.erase(moved);
    } else {
        // The file now at this name has no record, so the replaced file's record must not stay
        // behind and cut it.
        files_.erase(to);
    }
    return true;
}

bool FaultInjectionFileSystem::SyncFolder(const std::string& dir) {
    const bool ok = FileSystemWrapper::SyncFolder(dir);
    if (ok) {
        // Both maps are keyed by what ExtractFilePath returns, so dir clears them only when
        // spelled the same way.
        renames_.erase(dir);
        created_.erase(dir);
        Events.push_back("syncdir " + dir);
    }
    return ok;
}

bool FaultInjectionFileSystem::RemoveFile(const std::string& path) {
    const bool ok = FileSystemWrapper::RemoveFile(path);
    if (ok) {
        files_.erase(path);
        created_[ExtractFilePath(path)].erase(path);
    }
    return ok;
}

void FaultInjectionFileSystem::DropUnsyncedData() {
    // Names first, latest change first: the disk's folders as they were at their syncs.
    for (auto& [dir, renames] : renames_) {
        // If two saves replaced "old" with "v1" and then "v1" with "v2", undoing the second brings
        // back "v1" and undoing the first "old"; the other order would end at "v1".
        for (auto r = renames.rbegin(); r != renames.rend(); ++r) {
            const std::optional<std::string> moved = ReadRaw(r->To);
            const auto tracked = files_.find(r->To);
            if (!r->FromWasNew && moved) {
                std::string bytes = *moved;
                if (tracked != files_.end()) bytes.resize(tracked->second->Synced);
                WriteRaw(r->From, bytes);
            }
            // Without this the last pass would cut the restored file to the length synced for the
            // file that had replaced it.
            if (tracked != files_.end()) files_.erase(tracked);
            if (r->Replaced) {
                WriteRaw(r->To, *r->Replaced);
            } else {
                RemoveRaw(r->To);
            }
        }
    }
    for (auto& [dir, created] : created_) {
        for (const std::string& path : created) {
            RemoveRaw(path);
            files_.erase(path);
        }
    }
    // Then the bytes of the files whose names held.
    for (auto& [path, written] : files_) {
        if (written->Synced >= written->Size) continue;
        std::error_code ec;
        std::filesystem::resize_file(path, written->Synced, ec);
    }
    files_.clear();
    renames_.clear();
    created_.clear();
}

}  // namespace vel::test
