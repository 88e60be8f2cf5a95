#pragma once
// A file system that knows what a power cut would leave on the disk and can forget
// the rest, as leveldb's fault-injection test environment does: the bytes a file got
// since its last sync, and the changes of names in a folder since that folder's last
// sync. It records the syncs and renames it passes on.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/FileSystemWrapper.h"

namespace vel::test {

class FaultInjectionFileSystem final : public FileSystemWrapper {
public:
    explicit FaultInjectionFileSystem(FileSystem& target) : FileSystemWrapper(target) {}

    // What was passed on, in order: "sync <file>", "replace <from> <to>", "syncdir <dir>",
    // and of a save in place "patch <file> <offset> <bytes>", "datasync <file>".
    std::vector<std::string> Events;

    // What a power cut leaves of a write in place not yet synced, by the sectors
    // (kSector bytes) it touched: all as they were, all as written, or the disk got
    // only the first sector it touched.
    enum class UnsyncedPatch { Lost, Kept, FirstSectorKept };
    static constexpr std::uint64_t kSector = 512;
    UnsyncedPatch PatchAtCut = UnsyncedPatch::Lost;

    // A power cut in the middle of a save in place: before step number
    // CutBeforePatchStep (1 open, 2 read, 3 write, 4 sync) is passed on, the unsynced
    // data is dropped and the step throws PowerCut. 0: no cut.
    int CutBeforePatchStep = 0;
    struct PowerCut {};

    // The power cut. Each file made here keeps only what it held at its last sync;
    // each change of names since its folder's last sync is undone: a file made since
    // then is gone, a file that a rename replaced is back as it was. Tracking starts
    // afresh afterwards.
    void DropUnsyncedData();

    std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string& path,
                                                        std::string& tmpPath) override;
    bool RenameReplacing(const std::string& from, const std::string& to) override;
    bool SyncFolder(const std::string& dir) override;
    bool RemoveFile(const std::string& path) override;
    std::unique_ptr<PatchableFile> OpenForPatch(const std::string& path) override;

    // Counts a step of a save in place, and cuts the power when it is the one asked
    // for: the file open for it (open, if any) is closed first, as a dead process's
    // files are, so the disk can be put back past its lock.
    void PatchStep(std::unique_ptr<PatchableFile>* open = nullptr);
    // A write in place passed on, with the bytes it replaced; forgotten once synced.
    struct Patch {
        std::string Path;
        std::uint64_t Offset;
        std::string Old, New;
    };
    void Patched(Patch patch);
    void PatchSynced(const std::string& path);

    // How much a file made here holds, and how much of it is synced.
    struct Written {
        std::uint64_t Size = 0;
        std::uint64_t Synced = 0;
    };

private:
    struct Rename {
        std::string From, To;
        bool FromWasNew;                      // From's name was not yet durable
        std::optional<std::string> Replaced;  // what To held on the disk before, if anything
    };

    std::map<std::string, std::shared_ptr<Written>> files_;  // by present name
    std::map<std::string, std::vector<Rename>> renames_;     // by folder, since its last sync
    std::map<std::string, std::set<std::string>> created_;   // by folder, since its last sync
    std::vector<Patch> patches_;                             // not yet synced, in order
    int patchSteps_ = 0;
};

}  // namespace vel::test
