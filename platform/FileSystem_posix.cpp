#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/SystemReason.h"

namespace vel {

namespace {

constexpr std::string_view kTemporaryPrefix = ".vel-";
constexpr std::size_t kTemporarySuffixLength = 6;

// ".vel-" and six letters or digits: the names CreateTemporaryBeside makes.
bool IsTemporaryName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporarySuffixLength ||
        name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) {
        return false;
    }
    for (const char c : name.substr(kTemporaryPrefix.size())) {
        const bool alnum =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

// Closes on every path out of a scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Release() { fd_ = -1; }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool LockExclusive(int fd) {
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

bool IsRegular(int fd, struct stat* st) {
    return ::fstat(fd, st) == 0 && S_ISREG(st->st_mode);
}

// Why a file that opened is not one to read or save.
std::string NotRegularReason(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : kReasonNotAFile;
}

bool WriteAll(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // ENOSPC, EFBIG, EIO, or nothing stored
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SyncRetrying(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

// Opens the target when it exists, without following a link. No target is no error: a
// first save makes nothing under that name until the rename, so a crash leaves no empty file.
int OpenExistingTarget(const std::string& path, bool& missing) {
    // O_NONBLOCK keeps a FIFO at path from stalling the open; fstat then refuses it.
    const int fd = OpenRetrying(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    missing = fd < 0 && errno == ENOENT;
    return fd;
}

// Letters and digits for a temporary name: with no dot among them the name never ends in
// ".velp", so the project listing never shows a file that a crash left behind.
std::string RandomSuffix() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter{0};
    unsigned char bytes[kTemporarySuffixLength];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy at hand: O_EXCL still keeps the name ours, it may only take more tries.
        const auto mix = static_cast<std::uint64_t>(
                             std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<std::uint64_t>(::getpid()) << 32) ^ (counter++ * 2654435761u);
        for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = (mix >> (8 * i)) & 0xFF;
    }
    std::string suffix;
    for (unsigned char b : bytes) suffix += kAlphabet[b % (sizeof kAlphabet - 1)];
    return suffix;
}

// Makes a new file of our own beside the target: exclusive, so nothing that already sits
// under the name (a link, a hard link to some other file, a leftover) is ever opened.
// Its name is short whatever the target's, so a target whose name fills the limit saves too.
int CreateTemporaryFile(const std::string& path, std::string& tmpPath) {
    const std::string dir = ExtractFilePath(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpPath = dir + std::string(kTemporaryPrefix) + RandomSuffix();
        // A first save gets 0644 less the umask, like any file that open makes.
        const int fd = OpenRetrying(tmpPath.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

void NativeFileSystem::ReadFileInto(const std::string& path, std::uint64_t maxBytes,
                                    std::uint64_t blockSize,
                                    const std::function<char*(std::size_t)>& destination) {
    // O_NONBLOCK keeps a FIFO at path from stalling the open; fstat then refuses it.
    Fd fd(OpenRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.Valid()) throw EFOpenError(path, SystemReasonFor(path, errno));
    struct stat st {};
    if (!IsRegular(fd.Get(), &st)) throw EFOpenError(path, NotRegularReason(st));
    if (!LockExclusive(fd.Get())) throw EFOpenError(path, SystemReason(errno));

    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes) size = maxBytes;
    if (blockSize > 1) size -= size % blockSize;

    const std::size_t total = static_cast<std::size_t>(size);
    char* bytes = destination(total);
    std::size_t done = 0;
    while (done < total) {
        const ssize_t n = ::read(fd.Get(), bytes + done, total - done);
        if (n < 0 && errno == EINTR) continue;
        // The file shrank, or the device failed.
        if (n <= 0) throw EReadError(path, n == 0 ? kReasonShrank : SystemReason(errno));
        done += static_cast<std::size_t>(n);
    }
}

namespace {

class PosixFileHold final : public FileHold {
public:
    explicit PosixFileHold(int fd) : fd_(fd) {}

private:
    Fd fd_;
};

class PosixWritableFile final : public WritableFile {
public:
    explicit PosixWritableFile(int fd) : fd_(fd) {}
    bool Append(std::string_view data) override {
        errno = 0;
        return Noted(fd_.Valid() && WriteAll(fd_.Get(), data));
    }
    bool Sync() override {
        errno = 0;
        return Noted(fd_.Valid() && SyncRetrying(fd_.Get()));
    }
    bool Close() override {
        if (!fd_.Valid()) return false;
        errno = 0;
        const int fd = fd_.Get();
        fd_.Release();
        // The descriptor is gone even when close reports an error; EINTR is no failure.
        return Noted(::close(fd) == 0 || errno == EINTR);
    }
    std::string FailureReason() const override { return SystemReason(error_); }

private:
    bool Noted(bool ok) {
        // A write that stored nothing without an error code ran into a limit too.
        if (!ok) error_ = errno != 0 ? errno : ENOSPC;
        return ok;
    }

    Fd fd_;
    int error_ = 0;
};

}  // namespace

std::unique_ptr<FileHold> NativeFileSystem::HoldTarget(const std::string& path) {
    // The lock on the old file keeps another program that honours it from saving at once.
    bool missing = false;
    const int fd = OpenExistingTarget(path, missing);
    if (fd < 0) {
        if (missing) return nullptr;
        throw EFCreateError(path, SystemReasonFor(path, errno));  // a link, a folder, no access
    }
    auto held = std::make_unique<PosixFileHold>(fd);
    struct stat st {};
    if (!IsRegular(fd, &st)) throw EFCreateError(path, NotRegularReason(st));
    if (!LockExclusive(fd)) throw EFCreateError(path, SystemReason(errno));
    return held;
}

std::unique_ptr<WritableFile> NativeFileSystem::CreateTemporaryBeside(const std::string& path,
                                                                      std::string& tmpPath) {
    const int fd = CreateTemporaryFile(path, tmpPath);
    // No such folder, or it takes no new file.
    if (fd < 0) throw EFCreateError(path, SystemReason(errno));
    auto file = std::make_unique<PosixWritableFile>(fd);
    // The new file keeps the permissions the user gave the old one.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
    return file;
}

bool NativeFileSystem::RenameReplacing(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool NativeFileSystem::SyncFolder(const std::string& dir) {
    Fd fd(OpenRetrying(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.Valid() && SyncRetrying(fd.Get());
}

bool NativeFileSystem::FileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<DirEntry> NativeFileSystem::ListDirectory(const std::string& dir) {
    std::vector<DirEntry> entries;
    std::string reason;
    if (!ReadDirectory(dir, entries, reason)) entries.clear();
    return entries;
}

bool NativeFileSystem::ReadDirectory(const std::string& dir, std::vector<DirEntry>& entries,
                                     std::string& reason) {
    entries.clear();
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) {
        reason = SystemReason(errno);
        return false;
    }
    const int dfd = ::dirfd(d);
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) break;
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        const bool regular =
            ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
        entries.push_back({name, regular,
                           regular ? static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                                         st.st_mtim.tv_nsec
                                   : 0});
    }
    const int error = errno;
    ::closedir(d);
    if (error != 0) {
        reason = SystemReason(error);
        return false;
    }
    return true;
}

bool NativeFileSystem::RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

bool NativeFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link never replaces either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

int NativeFileSystem::RemoveLeftoverTemporaries(const std::string& dir) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    const int dfd = ::dirfd(d);
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        if (!IsTemporaryName(e->d_name)) continue;
        // The entry itself, not what a link names; unlinkat then removes that entry, so a
        // link put in its place meanwhile would lose only itself, never its target.
        struct stat st {};
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlinkat(dfd, e->d_name, 0) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

namespace {

bool DataSyncRetrying(int fd) {
    int rc;
    do {
        rc = ::fdatasync(fd);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

// Why one small write in place leaves the old bytes or the new ones after a power cut:
// POSIX promises nothing, but the disks do. A drive writes a sector (512 bytes, or
// 4096 on newer ones) whole or not at all, and an 8-byte field at an offset that is a
// multiple of 8 never crosses a sector's edge. ext4 and XFS overwrite a block that is
// already allocated where it lies, with no journal entry for the data, and
// fdatasync flushes the block and then the drive's cache; the page that carries it
// is written back whole, but its other bytes are the ones already on the disk. Btrfs
// and ZFS write the block anew elsewhere and switch to it at their next commit: the
// old block or the new. The size and the other records are never touched.
class PosixPatchableFile final : public PatchableFile {
public:
    PosixPatchableFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    std::uint64_t Size() override { return size_; }
    bool ReadAt(std::uint64_t offset, std::span<char> out) override {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(fd_.Get(), out.data() + done, out.size() - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool WriteAt(std::uint64_t offset, std::string_view data) override {
        // One call and no loop: a write cut short is a failure, never finished by a
        // second write that a power cut could separate from the first.
        ssize_t n;
        errno = 0;
        do {
            n = ::pwrite(fd_.Get(), data.data(), data.size(), static_cast<off_t>(offset));
        } while (n < 0 && errno == EINTR);
        return Noted(n == static_cast<ssize_t>(data.size()));
    }
    bool Sync() override {
        errno = 0;
        return Noted(DataSyncRetrying(fd_.Get()));
    }
    std::string FailureReason() const override { return SystemReason(error_); }

private:
    bool Noted(bool ok) {
        // A write that stored less without an error code ran into a limit.
        if (!ok) error_ = errno != 0 ? errno : ENOSPC;
        return ok;
    }

    Fd fd_;
    std::uint64_t size_;
    int error_ = 0;
};

// The file for a save in place, opened so that reading it leaves its access time alone:
// with relatime the check of the bytes before the length would otherwise set it after
// every write, one more inode update for each save. Only the owner may ask for that.
int OpenForPatchRetrying(const std::string& path) {
    constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
#ifdef O_NOATIME
    const int fd = OpenRetrying(path.c_str(), kFlags | O_NOATIME);
    if (fd >= 0 || errno != EPERM) return fd;
#endif
    return OpenRetrying(path.c_str(), kFlags);
}

// The type and size alone. Asking for the change time (as fstat does) makes the next
// write store a fine-grained time where it could keep the coarse one, an inode update
// of its own in a save that otherwise changes one data block.
bool RegularSize(int fd, std::uint64_t& size) {
#ifdef STATX_TYPE
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE, &sx) == 0 &&
        (sx.stx_mask & (STATX_TYPE | STATX_SIZE)) == (STATX_TYPE | STATX_SIZE)) {
        size = sx.stx_size;
        return S_ISREG(sx.stx_mode);
    }
#endif
    struct stat st {};
    if (!IsRegular(fd, &st)) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

}  // namespace

std::unique_ptr<PatchableFile> NativeFileSystem::OpenForPatch(const std::string& path) {
    Fd fd(OpenForPatchRetrying(path));
    std::uint64_t size = 0;
    if (!fd.Valid() || !RegularSize(fd.Get(), size) || !LockExclusive(fd.Get())) return nullptr;
    const int raw = fd.Get();
    fd.Release();
    return std::make_unique<PosixPatchableFile>(raw, size);
}

FileSystem& DefaultFileSystem() {
    static NativeFileSystem fileSystem;
    return fileSystem;
}

}  // namespace vel
