#pragma once
// Files behind one small interface that the core and storage receive: the real one
// is NativeFileSystem; tests wrap it to switch faults on.
//
// Every file is opened for this program's exclusive use while an operation runs
// (an exclusive advisory lock on POSIX, share mode 0 on Windows): a file that
// another program holds locked fails like a file that cannot be opened.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

struct DirEntry {
    std::string Name;            // without the directory
    bool IsRegularFile = false;  // not a directory, link or device
    std::int64_t Modified = 0;   // last write, in a unit of the system's; 0: not known
};

// A new file that a save fills before it takes the target's place. Destroying it
// closes it if it is still open.
class WritableFile {
public:
    virtual ~WritableFile() = default;
    // Appends data; false when fewer bytes were stored (a full disk, a size limit).
    virtual bool Append(std::string_view data) = 0;
    // Brings what was appended onto the disk; false when the system could not.
    virtual bool Sync() = 0;
    // False when the system reports a failed write only now.
    virtual bool Close() = 0;
    // Why the last failed Append, Sync or Close failed, in plain words; empty when not known.
    virtual std::string FailureReason() const { return {}; }
};

// An existing file opened to overwrite a few bytes where they lie, held for this
// program alone (locked as every file is) until it is destroyed.
class PatchableFile {
public:
    virtual ~PatchableFile() = default;
    virtual std::uint64_t Size() = 0;
    // Reads out.size() bytes at offset; false when fewer arrived.
    virtual bool ReadAt(std::uint64_t offset, std::span<char> out) = 0;
    // Writes data at offset in one call; false when the system stored fewer bytes.
    virtual bool WriteAt(std::uint64_t offset, std::string_view data) = 0;
    // Brings the written bytes onto the disk (the data, not the file's times); false
    // when the system could not.
    virtual bool Sync() = 0;
    // Why the last failed WriteAt or Sync failed, in plain words; empty when not known.
    virtual std::string FailureReason() const { return {}; }
};

// Something a save holds until it lets go: the target file, locked against other programs.
class FileHold {
public:
    virtual ~FileHold() = default;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Reads a regular file whole, or its first maxBytes, in whole multiples of
    // blockSize (the bytes after the last whole block are not read). Never follows
    // a symbolic link. Throws EFOpenError(path) when the file is missing, not a
    // regular file or locked; EReadError when fewer bytes arrive than the size promised.
    // Each names the path and, where the system gave one, its reason.
    std::string ReadFile(const std::string& path, std::uint64_t maxBytes = UINT64_MAX,
                         std::uint64_t blockSize = 1);

    // The same read into memory the caller hands out, so a large file is copied once:
    // destination(n) is called once, before reading, with the number of bytes that
    // will be read, and returns where they go.
    virtual void ReadFileInto(const std::string& path, std::uint64_t maxBytes,
                              std::uint64_t blockSize,
                              const std::function<char*(std::size_t)>& destination) = 0;

    // Replaces the file with data as one durable step: holds the old file, writes a
    // new temporary file of its own beside it (a short unique name that never ends in
    // ".velp"; nothing already there is opened), syncs it, renames it over the target
    // and syncs the folder. The target is never created empty first. On failure the
    // earlier file, or the absence of one, is as it was and the temporary file is
    // removed; a crash may leave one behind. Throws EFCreateError(path) when the target
    // is not a regular file, is locked by another program, or its folder is missing or
    // takes no new file; EWriteError when fewer bytes are stored than asked; each with
    // the path and the system's reason. The same
    // on every system: built from the steps below, so a test double sees each of them.
    void ReplaceContents(const std::string& path, std::string_view data);

    // The steps of ReplaceContents.
    //
    // Holds the file at path so that no other program saves it meanwhile; null when
    // nothing is there. Throws EFCreateError(path) when something else is there (a
    // folder, a link) or the file is locked or cannot be opened.
    virtual std::unique_ptr<FileHold> HoldTarget(const std::string& path) = 0;
    // A new file beside path under a name of this file system's temporary pattern,
    // with the permissions of the file at path if there is one; the name goes to
    // tmpPath. Throws EFCreateError(path) when the folder is missing or takes no file.
    virtual std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string& path,
                                                                std::string& tmpPath) = 0;
    // Puts from in to's place in one step, replacing what was there; false when
    // nothing changed.
    virtual bool RenameReplacing(const std::string& from, const std::string& to) = 0;
    // Makes the latest changes of names in dir (a rename into it) durable; false when
    // the system refused (some file systems cannot sync a folder). On Windows the
    // rename itself is written through, so this is always true there.
    virtual bool SyncFolder(const std::string& dir) = 0;

    // Overwrites the bytes at offset with data where they lie, when the file at path is
    // a regular file of exactly size bytes whose bytes just before offset are before
    // (what the caller knows lies there): one write, then a data sync. False, with
    // nothing written, when the file is not so (missing, another size, other bytes, a
    // link, locked) or this file system cannot change a file in place: the caller then
    // replaces it whole. Throws EWriteError (the path and the system's reason) when the
    // write or the sync failed; the file
    // then holds at offset the old bytes or the new ones, whole (see the platform
    // file), and keeps its size. Built from OpenForPatch, so a test double sees each step.
    bool PatchContents(const std::string& path, std::uint64_t size, std::uint64_t offset,
                       std::string_view before, std::string_view data);
    // PatchContents in two halves, so that the write can wait for the disk on another
    // thread: the checks (the file opened and held, found as PatchContents needs it for
    // dataSize bytes at offset; null, with nothing written, when it is not so), then
    // WritePatch on the file they return, on any thread, once.
    std::unique_ptr<PatchableFile> OpenPatchTarget(const std::string& path, std::uint64_t size,
                                                   std::uint64_t offset, std::string_view before,
                                                   std::size_t dataSize);
    // The write and the data sync of PatchContents, failing as there (EWriteError with
    // path and the system's reason); the file is let go only when file is destroyed.
    static void WritePatch(PatchableFile& file, const std::string& path, std::uint64_t offset,
                           std::string_view data);
    // Opens an existing regular file for PatchContents without following a link; null
    // when it is missing, not a regular file, locked or cannot be opened for writing,
    // and always null for a file system that does not patch (the default).
    virtual std::unique_ptr<PatchableFile> OpenForPatch(const std::string& path);

    // Whether something that is not a directory exists at path (links are not followed).
    virtual bool FileExists(const std::string& path) = 0;

    // The entries of a folder in the order the system yields them; empty when it cannot be read.
    virtual std::vector<DirEntry> ListDirectory(const std::string& dir) = 0;

    // The same listing into entries; false when the folder cannot be read (missing, not
    // a folder, no permission), with the system's reason in reason. This default never
    // fails: it is ListDirectory's listing.
    virtual bool ReadDirectory(const std::string& dir, std::vector<DirEntry>& entries,
                               std::string& reason);

    // Removes a file; false when it did not go.
    virtual bool RemoveFile(const std::string& path) = 0;

    // Renames a file without ever replacing an existing one, atomically even when
    // another program races; false when nothing changed.
    virtual bool RenameNoReplace(const std::string& from, const std::string& to) = 0;

    // Removes from dir the temporary files that interrupted saves left: regular files
    // whose names follow this file system's own temporary pattern, and (POSIX) that
    // belong to this user. A link, a folder or any other name is left alone, and no
    // link is followed. Returns how many went. Only for a start with no save running.
    virtual int RemoveLeftoverTemporaries(const std::string& dir) = 0;
};

// The real file system: POSIX calls, or Win32 ones in a Windows build (FileSystem_win.cpp).
class NativeFileSystem final : public FileSystem {
public:
    void ReadFileInto(const std::string& path, std::uint64_t maxBytes, std::uint64_t blockSize,
                      const std::function<char*(std::size_t)>& destination) override;
    std::unique_ptr<FileHold> HoldTarget(const std::string& path) override;
    std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string& path,
                                                        std::string& tmpPath) override;
    bool RenameReplacing(const std::string& from, const std::string& to) override;
    bool SyncFolder(const std::string& dir) override;
    bool FileExists(const std::string& path) override;
    std::vector<DirEntry> ListDirectory(const std::string& dir) override;
    bool ReadDirectory(const std::string& dir, std::vector<DirEntry>& entries,
                       std::string& reason) override;
    bool RemoveFile(const std::string& path) override;
    bool RenameNoReplace(const std::string& from, const std::string& to) override;
    int RemoveLeftoverTemporaries(const std::string& dir) override;
    std::unique_ptr<PatchableFile> OpenForPatch(const std::string& path) override;
};

// The one real file system of the process.
FileSystem& DefaultFileSystem();

}  // namespace vel
