#pragma once
// This machine's copy of its projects in a folder that a sync engine carries to the
// user's other machines. Each machine writes only its own folder inside it,
// <shared>/<machine id>/: a description (label, program version, time of the last write)
// and each project's file, the same bytes as the local one. The other machines' folders
// are read by the reports and never written here.
//
// The copy is a convenience, never a risk: it is written on a thread of its own after a
// local save has succeeded, so a shared folder that is missing, read-only, full or on a
// drive that went away never fails or delays a local save or a tick. What could not be
// copied is tried again at the next save of any file.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/DateTime.h"
#include "platform/FileSystem.h"

namespace vel {

struct SharedCopyStatus {
    bool Reachable = true;           // the last copy went through, or none was tried yet
    TDateTime UnreachableSince = 0;  // local time of the first failure in a row
    std::string Reason;              // that failure, in the error's words
    bool ConflictSeen = false;       // a sync engine's conflict copy in our own folder
    bool operator==(const SharedCopyStatus&) const = default;
};

// "Shared folder: up to date" / "Shared folder: not reachable since 12:03"; empty for none.
std::string SharedCopyStatusText(const SharedCopyStatus& status, bool copying);

struct SharedCopyConfig {
    std::string AppDir;        // the local folder, with its trailing separator
    std::string SharedFolder;  // the shared folder (a trailing separator is optional)
    std::string MachineId;     // IsMachineId
    std::string Label;         // what the other machines' reports call this one
    std::string Version;       // the program's version, for the description
    // How long the copy waits after the last save before it writes: saves in a row (an
    // end and a begin, a rename) are copied once, and the copy's own sync never takes the
    // disk from a save that follows.
    std::chrono::milliseconds Settle{500};
};

class SharedCopy {
public:
    // Starts the copying thread and copies every project once (CopyAll). fs writes the
    // shared folder and must be safe to use from another thread (NativeFileSystem is);
    // clock dates the status.
    SharedCopy(FileSystem& fs, const Clock& clock, SharedCopyConfig config);
    // Waits for the file being copied at most a bounded time; a copy stuck on a drive that
    // went away is left to end with the process.
    ~SharedCopy();
    SharedCopy(const SharedCopy&) = delete;
    SharedCopy& operator=(const SharedCopy&) = delete;

    // <shared>/<machine id>/
    const std::string& MachineFolder() const;

    // A local file of AppDir ("Acme.velp") was replaced, removed or renamed: the copy follows.
    // Files that are not projects or notes are not copied. Returns at once.
    void FileSaved(const std::string& name);
    void FileRemoved(const std::string& name);
    void FileRenamed(const std::string& from, const std::string& to);

    // Copies every project of AppDir, and removes the copies of projects no longer there.
    void CopyAll();

    // Looks again, on the copying thread, whether the shared folder is there, so that one
    // that went away since the last copy is told before the next save; where a copy had
    // failed, it is tried again now. Returns at once.
    void Look();

    SharedCopyStatus Status() const;
    bool Copying() const;  // something waits to be copied
    // Called on the copying thread after each round of copying (which may end "copying")
    // and after a Look that changed the status; Copying() is then up to date.
    void SetStatusListener(std::function<void()> listener);

    // Until nothing waits to be copied or looked at, or timeout passes; true when nothing waits.
    bool WaitIdle(std::chrono::milliseconds timeout);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::string machineFolder_;
};

}  // namespace vel
