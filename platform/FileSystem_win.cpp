#include "platform/FileSystem.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SystemReason.h"
#include "platform/WinPath.h"

namespace vel {

namespace {

// Closes on every path out of a scope.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return h_; }
    void Release() { h_ = INVALID_HANDLE_VALUE; }
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (Valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

// Share mode 0: no other program may open the file while we hold it. The reparse
// point itself is opened, so a link is seen rather than followed. A reader that
// shares everything (veltrum-report) holds a file for a few milliseconds, so a
// sharing violation is tried again for a moment before it counts as a refusal.
HANDLE OpenExclusive(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags = 0) {
    constexpr int kTries = 25;
    constexpr DWORD kPauseMs = 10;
    for (int attempt = 1;; ++attempt) {
        const HANDLE h = CreateFileW(path.c_str(), access, 0, nullptr, disposition,
                                     FILE_ATTRIBUTE_NORMAL | flags, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
            attempt == kTries) {
            return h;
        }
        Sleep(kPauseMs);
    }
}

struct FileIdentity {
    DWORD Volume = 0;
    DWORD IndexHigh = 0;
    DWORD IndexLow = 0;
    DWORD Attributes = 0;
    bool operator==(const FileIdentity& o) const {
        return Volume == o.Volume && IndexHigh == o.IndexHigh && IndexLow == o.IndexLow;
    }
};

bool Identify(HANDLE h, FileIdentity& id) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) return false;
    id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
          info.dwFileAttributes};
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Opens an existing plain file for this program alone: no folder, no device, no
// symbolic link or junction. A file with a reparse point of another kind (a cloud
// placeholder, a deduplicated file) is opened through its filter, and must still be
// the very file that was looked at. Invalid when refused; GetLastError() tells why
// when the system refused.
HANDLE OpenPlainFile(const std::wstring& path, DWORD access, FileIdentity* identity = nullptr) {
    Handle first(OpenExclusive(path, access, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT));
    FileIdentity id;
    if (!first.Valid()) return INVALID_HANDLE_VALUE;
    if (!Identify(first.Get(), id)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (identity) *identity = id;
    if ((id.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        const HANDLE plain = first.Get();
        first.Release();
        return plain;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(first.Get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        IsLinkReparseTag(tag.ReparseTag)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    first.Close();
    Handle served(OpenExclusive(path, access, OPEN_EXISTING));
    FileIdentity again;
    if (!served.Valid()) return INVALID_HANDLE_VALUE;
    if (!Identify(served.Get(), again) || !(again == id)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE plain = served.Get();
    served.Release();
    return plain;
}

// Attributes a replaced file hands on to its successor.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A new file of our own beside the target, "vel" + four hex digits + ".tmp" (the
// pattern the leftover clean-up knows), made with CREATE_NEW so nothing already
// there is opened. Unlike GetTempFileNameW it works in folders of any length.
HANDLE CreateTemporary(const std::wstring& dir, std::wstring& made) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    const DWORD start = GetTickCount() ^ (GetCurrentProcessId() << 8);
    int refused = 0;
    for (DWORD i = 0; i < 0x10000; ++i) {
        const DWORD n = (start + i) & 0xFFFF;
        if (n == 0) continue;
        std::wstring name = dir + L"vel";
        for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(n >> shift) & 0xF];
        name += L".tmp";
        const HANDLE h = OpenExclusive(name, GENERIC_WRITE, CREATE_NEW);
        if (h != INVALID_HANDLE_VALUE) {
            made = name;
            return h;
        }
        const DWORD error = GetLastError();
        // A folder of that name answers "access denied"; a folder that takes no new
        // file answers the same every time.
        if (error == ERROR_ACCESS_DENIED && ++refused < 16) continue;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

// The folder part of a long path, with its trailing separator.
std::wstring FolderOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L'\\');
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

std::wstring FolderPattern(const std::string& dir, const wchar_t* pattern) {
    std::wstring folder = Win32Path(dir.empty() ? std::string(".") : dir);
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder + pattern;
}

bool WriteAll(HANDLE h, std::string_view data) {
    while (!data.empty()) {
        const DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
        DWORD written = 0;
        if (!WriteFile(h, data.data(), chunk, &written, nullptr) || written == 0) return false;
        data.remove_prefix(written);
    }
    return true;
}

// "vel", one to four hex digits, ".tmp": the names CreateTemporary makes, and those
// that GetTempFileNameW made with our prefix in earlier versions.
bool IsTemporaryName(const std::wstring& name) {
    if (name.size() < 8 || name.size() > 11) return false;
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
    const std::size_t digits = name.size() - 7;
    if (lower(name[0]) != L'v' || lower(name[1]) != L'e' || lower(name[2]) != L'l') return false;
    for (std::size_t i = 3; i < 3 + digits; ++i) {
        const wchar_t c = lower(name[i]);
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
    }
    const std::wstring ext = name.substr(3 + digits);
    return ext.size() == 4 && ext[0] == L'.' && lower(ext[1]) == L't' && lower(ext[2]) == L'm' &&
           lower(ext[3]) == L'p';
}

}  // namespace

void NativeFileSystem::ReadFileInto(const std::string& path, std::uint64_t maxBytes,
                                    std::uint64_t blockSize,
                                    const std::function<char*(std::size_t)>& destination) {
    Handle file(OpenPlainFile(Win32Path(path), GENERIC_READ));
    LARGE_INTEGER fileSize{};
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &fileSize)) {
        throw EFOpenError(path, SystemReasonFor(path, LastSystemError()));
    }
    std::uint64_t size = static_cast<std::uint64_t>(fileSize.QuadPart);
    if (size > maxBytes) size = maxBytes;
    if (blockSize > 1) size -= size % blockSize;

    const std::size_t total = static_cast<std::size_t>(size);
    char* bytes = destination(total);
    std::size_t done = 0;
    while (done < total) {
        const std::size_t left = total - done;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD got = 0;
        SetLastError(0);
        if (!::ReadFile(file.Get(), bytes + done, chunk, &got, nullptr) || got == 0) {
            const int error = LastSystemError();
            throw EReadError(path, error == 0 ? kReasonShrank : SystemReason(error));
        }
        done += got;
    }
}

namespace {

class WinFileHold final : public FileHold {
public:
    explicit WinFileHold(HANDLE h) : handle_(h) {}

private:
    Handle handle_;
};

class WinWritableFile final : public WritableFile {
public:
    explicit WinWritableFile(HANDLE h) : handle_(h) {}
    bool Append(std::string_view data) override {
        SetLastError(0);
        return Noted(handle_.Valid() && WriteAll(handle_.Get(), data));
    }
    bool Sync() override {
        SetLastError(0);
        return Noted(handle_.Valid() && FlushFileBuffers(handle_.Get()));
    }
    bool Close() override {
        if (!handle_.Valid()) return false;
        handle_.Close();
        return true;
    }
    std::string FailureReason() const override { return SystemReason(error_); }

private:
    bool Noted(bool ok) {
        // A write that stored nothing without an error code ran into a limit too.
        if (!ok) error_ = GetLastError() != 0 ? static_cast<int>(GetLastError()) : ERROR_DISK_FULL;
        return ok;
    }

    Handle handle_;
    int error_ = 0;
};

}  // namespace

std::unique_ptr<FileHold> NativeFileSystem::HoldTarget(const std::string& path) {
    // Share mode 0 keeps every other program from saving it meanwhile.
    const HANDLE h = OpenPlainFile(Win32Path(path), GENERIC_READ | GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) {
        const int error = LastSystemError();
        if (error == ERROR_FILE_NOT_FOUND) return nullptr;
        throw EFCreateError(path, SystemReasonFor(path, error));
    }
    return std::make_unique<WinFileHold>(h);
}

std::unique_ptr<WritableFile> NativeFileSystem::CreateTemporaryBeside(const std::string& path,
                                                                      std::string& tmpPath) {
    const std::wstring target = Win32Path(path);
    std::wstring tmp;
    Handle out(CreateTemporary(FolderOf(target), tmp));
    if (!out.Valid()) throw EFCreateError(path, SystemReason(LastSystemError()));
    // Named in the caller's own spelling of the folder, like the target.
    tmpPath = ExtractFilePath(path) + Narrow(tmp.substr(FolderOf(tmp).size()));
    // A hidden or system file stays so after its save, as the POSIX side keeps the
    // mode. (The attributes can be read while the target is held.)
    const DWORD old = GetFileAttributesW(target.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && (old & kKeptAttributes) != 0) {
        FILE_BASIC_INFO basic{};
        if (!GetFileInformationByHandleEx(out.Get(), FileBasicInfo, &basic, sizeof basic)) {
            const std::string reason = SystemReason(LastSystemError());
            out.Close();
            DeleteFileW(tmp.c_str());
            throw EFCreateError(path, reason);
        }
        basic.FileAttributes = old & kKeptAttributes;
        if (!SetFileInformationByHandle(out.Get(), FileBasicInfo, &basic, sizeof basic)) {
            const std::string reason = SystemReason(LastSystemError());
            out.Close();
            DeleteFileW(tmp.c_str());
            throw EFCreateError(path, reason);
        }
    }
    const HANDLE h = out.Get();
    out.Release();
    return std::make_unique<WinWritableFile>(h);
}

bool NativeFileSystem::RenameReplacing(const std::string& from, const std::string& to) {
    // Write-through: the move is on the disk when the call returns.
    return MoveFileExW(Win32Path(from).c_str(), Win32Path(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool NativeFileSystem::SyncFolder(const std::string& dir) {
    // RenameReplacing's move is written through: it is on the disk before the call
    // returns, so the folder's names are durable already. Flushing the folder as well
    // costs little where the file system allows it (NTFS, with backup semantics).
    const std::wstring folder = Win32Path(dir.empty() ? std::string(".") : dir);
    Handle h(CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (h.Valid()) FlushFileBuffers(h.Get());
    return true;
}

bool NativeFileSystem::FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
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
    const std::wstring pattern = FolderPattern(dir, L"*");
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder without entries (a drive's root has no "." either).
        if (error == ERROR_FILE_NOT_FOUND) return true;
        reason = SystemReason(static_cast<int>(error));
        return false;
    }
    do {
        const DWORD a = found.dwFileAttributes;
        // Hidden and system entries are not listed at all.
        if (a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        // For a reparse point the search gives its tag in dwReserved0.
        const bool regular =
            (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
            ((a & FILE_ATTRIBUTE_REPARSE_POINT) == 0 || !IsLinkReparseTag(found.dwReserved0));
        const std::int64_t modified =
            (static_cast<std::int64_t>(found.ftLastWriteTime.dwHighDateTime) << 32) |
            found.ftLastWriteTime.dwLowDateTime;
        entries.push_back({Narrow(name), regular, modified});
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        reason = SystemReason(static_cast<int>(error));
        return false;
    }
    return true;
}

bool NativeFileSystem::RemoveFile(const std::string& path) {
    return DeleteFileW(Win32Path(path).c_str()) != 0;
}

bool NativeFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    return MoveFileExW(Win32Path(from).c_str(), Win32Path(to).c_str(), 0) != 0;
}

int NativeFileSystem::RemoveLeftoverTemporaries(const std::string& dir) {
    const std::wstring pattern = FolderPattern(dir, L"vel*.tmp");
    const std::wstring folder = FolderOf(pattern);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    do {
        const DWORD a = found.dwFileAttributes;
        // DeleteFileW on a link removes the link; still, only plain files are ours.
        if (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
            continue;
        }
        if (!IsTemporaryName(found.cFileName)) continue;
        if (DeleteFileW((folder + found.cFileName).c_str())) ++removed;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}

namespace {

// A small write in place leaves the old bytes or the new ones after a power cut for
// the reason the POSIX side gives: a drive writes a sector whole or not at all, and an
// 8-byte field at an offset that is a multiple of 8 never crosses a sector's edge.
// NTFS overwrites an allocated cluster where it lies and logs only its metadata;
// FlushFileBuffers writes the data and flushes the drive's cache. ReFS with integrity
// streams writes the cluster anew and switches to it: the old one or the new.
class WinPatchableFile final : public PatchableFile {
public:
    WinPatchableFile(HANDLE h, std::uint64_t size) : handle_(h), size_(size) {}
    std::uint64_t Size() override { return size_; }
    bool ReadAt(std::uint64_t offset, std::span<char> out) override {
        if (out.size() > 0xFFFFFFFFu) return false;
        OVERLAPPED at = AtOffset(offset);
        DWORD got = 0;
        return ::ReadFile(handle_.Get(), out.data(), static_cast<DWORD>(out.size()), &got, &at) &&
               got == out.size();
    }
    bool WriteAt(std::uint64_t offset, std::string_view data) override {
        // One call: a write cut short is a failure, never finished by a second one.
        if (data.size() > 0xFFFFFFFFu) return false;
        OVERLAPPED at = AtOffset(offset);
        DWORD written = 0;
        SetLastError(0);
        return Noted(
            WriteFile(handle_.Get(), data.data(), static_cast<DWORD>(data.size()), &written, &at) &&
            written == data.size());
    }
    bool Sync() override {
        SetLastError(0);
        return Noted(FlushFileBuffers(handle_.Get()) != 0);
    }
    std::string FailureReason() const override { return SystemReason(error_); }

private:
    bool Noted(bool ok) {
        // A write that stored less without an error code ran into a limit.
        if (!ok) error_ = GetLastError() != 0 ? static_cast<int>(GetLastError()) : ERROR_DISK_FULL;
        return ok;
    }

    Handle handle_;
    std::uint64_t size_;
    int error_ = 0;

    static OVERLAPPED AtOffset(std::uint64_t offset) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        return at;
    }
};

}  // namespace

std::unique_ptr<PatchableFile> NativeFileSystem::OpenForPatch(const std::string& path) {
    Handle file(OpenPlainFile(Win32Path(path), GENERIC_READ | GENERIC_WRITE));
    LARGE_INTEGER size{};
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &size)) return nullptr;
    const HANDLE h = file.Get();
    file.Release();
    return std::make_unique<WinPatchableFile>(h, static_cast<std::uint64_t>(size.QuadPart));
}

FileSystem& DefaultFileSystem() {
    static NativeFileSystem fileSystem;
    return fileSystem;
}

}  // namespace vel
