/*
 * Passes file operations on and keeps a ledger of what is not yet durable, then uses it to rewrite
 * the real files as a power cut would leave them. Files created here are wrapped so that their
 * sizes and syncs are counted; renames, new names and writes in place are noted until the matching
 * sync forgets them. DropUnsyncedData undoes writes in place, then names, then file lengths, since
 * the names decide which files are left to shorten. Saves in place also count their steps, so that
 * a chosen step can set off the cut and throw PowerCut.
 */
#include "tests/support/FaultInjectionFileSystem.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/Paths.h"

namespace vel::test {

namespace {

// The disk as it is, past every lock: this double stands for the disk itself.
std::optional<std::string> ReadRaw(const std::string& path) {
    // symlink_status does not follow links, so a link gives nullopt, as a folder or a missing path
    // does.
    std::error_code ec;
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

// Overwrites bytes where they lie, past every lock.
void WriteRawAt(const std::string& path, std::uint64_t offset, std::string_view bytes) {
    // Opening for both in and out keeps the present content; out alone would empty the file and
    // lose the bytes around the patch.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Counts each read, write and sync as a step before forwarding it, and tells fs_ which bytes a
// write replaced. It owns the file but only refers to fs_, which must outlive it.
class RecordingPatch final : public PatchableFile {
public:
    RecordingPatch(std::unique_ptr<PatchableFile> file, std::string path,
                   FaultInjectionFileSystem& fs)
        : file_(std::move(file)), path_(std::move(path)), fs_(fs) {}
    std::uint64_t Size() override { return file_->Size(); }
    bool ReadAt(std::uint64_t offset, std::span<char> out) override {
        // Hands over the owning pointer itself: when this step is the cut, PatchStep resets file_
        // and throws, so the next line never uses the closed file.
        fs_.PatchStep(&file_);
        return file_->ReadAt(offset, out);
    }
    bool WriteAt(std::uint64_t offset, std::string_view data) override {
        fs_.PatchStep(&file_);
        // The old bytes are read straight from file_, so this read does not count as a step. If it
        // fails, Old is left empty, no longer matches New in size, and DropUnsyncedData leaves the
        // write as it is.
        std::string old(data.size(), '\0');
        if (!file_->ReadAt(offset, old)) old.clear();
        const bool ok = file_->WriteAt(offset, data);
        // A failed write may still have stored something: the cut decides what stays.
        fs_.Patched({path_, offset, std::move(old), std::string(data)});
        fs_.Events.push_back("patch " + path_ + " " + std::to_string(offset) + " " +
                             std::to_string(data.size()));
        return ok;
    }
    bool Sync() override {
        fs_.PatchStep(&file_);
        const bool ok = file_->Sync();
        if (ok) {
            fs_.PatchSynced(path_);
            fs_.Events.push_back("datasync " + path_);
        }
        return ok;
    }

private:
    std::unique_ptr<PatchableFile> file_;
    std::string path_;
    FaultInjectionFileSystem& fs_;
};

// Keeps a Written record up to date. The record is shared with files_, so the counts still reach
// the right entry after a rename has moved it to another name.
class RecordingFile final : public WritableFile {
public:
    RecordingFile(std::unique_ptr<WritableFile> file,
                  std::shared_ptr<FaultInjectionFileSystem::Written> written, std::string path,
                  std::vector<std::string>& events)
        : file_(std::move(file)),
          written_(std::move(written)),
          path_(std::move(path)),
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
            // A sync covers everything appended so far: after 100 bytes, a sync and 50 more, Size
            // is 150 and Synced is 100, so a cut keeps 100 bytes.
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
    // The name is not durable until its folder is synced; a cut before that removes the file even
    // when its bytes were synced.
    created_[ExtractFilePath(tmpPath)].insert(tmpPath);
    return std::make_unique<RecordingFile>(std::move(file), written, tmpPath, Events);
}

bool FaultInjectionFileSystem::RenameReplacing(const std::string& from, const std::string& to) {
    // Has to be read before the rename, which takes the old content of to away.
    std::optional<std::string> before = ReadRaw(to);
    if (before) {
        const auto known = files_.find(to);
        // The replaced file may come back only as far as it was synced itself; a cut would have
        // lost the rest of it as well.
        if (known != files_.end()) before->resize(known->second->Synced);
    }
    if (!FileSystemWrapper::RenameReplacing(from, to)) return false;
    Events.push_back("replace " + from + " " + to);

    std::set<std::string>& created = created_[ExtractFilePath(from)];
    // Tells whether from was still an unsynced name. If it was, undoing the rename brings no file
    // back under from, because the cut would have removed that name too.
    const bool fromWasNew = created.erase(from) > 0;
    renames_[ExtractFilePath(to)].push_back({from, to, fromWasNew, std::move(before)});
    // The record follows the file to its new name. When from was not tracked, a record under to
    // described the replaced file and is dropped.
    const auto moved = files_.find(from);
    if (moved != files_.end()) {
        files_[to] = moved->second;
        files_.erase(moved);
    } else {
        files_.erase(to);
    }
    return true;
}

bool FaultInjectionFileSystem::SyncFolder(const std::string& dir) {
    const bool ok = FileSystemWrapper::SyncFolder(dir);
    if (ok) {
        // Renames are listed under the folder of their target and new files under their own, both
        // keyed by what ExtractFilePath returns, so dir has to be spelled the same way to match.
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

std::unique_ptr<PatchableFile> FaultInjectionFileSystem::OpenForPatch(const std::string& path) {
    patchSteps_ = 0;  // each save in place counts its steps from its open
    // Step 1 is counted before the open is passed on, when there is no file to close yet.
    PatchStep();
    auto file = FileSystemWrapper::OpenForPatch(path);
    if (!file) return nullptr;
    return std::make_unique<RecordingPatch>(std::move(file), path, *this);
}

void FaultInjectionFileSystem::PatchStep(std::unique_ptr<PatchableFile>* open) {
    // The count is at least 1 here, so 0 never matches. With 3, the open and the first read pass,
    // and the write that follows is cut before it reaches the disk.
    if (++patchSteps_ != CutBeforePatchStep) return;
    // Disarmed before the throw, so a save tried after the cut runs through.
    CutBeforePatchStep = 0;
    if (open) open->reset();
    DropUnsyncedData();
    throw PowerCut{};
}

void FaultInjectionFileSystem::Patched(Patch patch) {
    patches_.push_back(std::move(patch));
}

void FaultInjectionFileSystem::PatchSynced(const std::string& path) {
    std::erase_if(patches_, [&](const Patch& p) { return p.Path == path; });
}

void FaultInjectionFileSystem::DropUnsyncedData() {
    // Writes in place first, latest first: each sector they touched as the disk kept it.
    for (auto p = patches_.rbegin(); p != patches_.rend(); ++p) {
        if (PatchAtCut == UnsyncedPatch::Kept || p->Old.size() != p->New.size()) continue;
        std::uint64_t keep = 0;  // bytes at the front that reached the disk
        if (PatchAtCut == UnsyncedPatch::FirstSectorKept) {
            // The end of the sector that holds the offset: for 1000 it is 1024, so a write of 100
            // bytes keeps its first 24 and the other 76 are put back. A write of 10 bytes there
            // lies within the sector and is kept whole.
            const std::uint64_t sectorEnd = (p->Offset / kSector + 1) * kSector;
            keep = std::min<std::uint64_t>(sectorEnd - p->Offset, p->New.size());
        }
        if (keep < p->Old.size()) {
            WriteRawAt(p->Path, p->Offset + keep, std::string_view(p->Old).substr(keep));
        }
    }
    patches_.clear();

    // Names first, latest change first: the disk's folders as they were at their syncs.
    for (auto& [dir, renames] : renames_) {
        // Going backwards lets chains unwind: after a to b and then b to c, undoing the second
        // puts b back, where undoing the first looks for it.
        for (auto r = renames.rbegin(); r != renames.rend(); ++r) {
            const std::optional<std::string> moved = ReadRaw(r->To);
            const auto tracked = files_.find(r->To);
            if (!r->FromWasNew && moved) {
                std::string bytes = *moved;
                if (tracked != files_.end()) bytes.resize(tracked->second->Synced);
                WriteRaw(r->From, bytes);
            }
            // Dropped here so that the last pass does not cut the restored file to the synced
            // length of the file that had replaced it.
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
