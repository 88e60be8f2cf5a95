#include "platform/FileSystem.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/WinText.h"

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
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (Valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

// A plain file on disk: no folder, no link or junction, no device.
bool IsPlainFile(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Share mode 0: no other program may open the file while we hold it.
HANDLE OpenExclusive(const std::wstring& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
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

// "vel", one to four hex digits, ".tmp": the names GetTempFileNameW makes with our prefix.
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
    Handle file(OpenExclusive(Widen(path), GENERIC_READ, OPEN_EXISTING));
    LARGE_INTEGER fileSize{};
    if (!file.Valid() || !IsPlainFile(file.Get()) || !GetFileSizeEx(file.Get(), &fileSize)) {
        throw EFOpenError(path);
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
        if (!::ReadFile(file.Get(), bytes + done, chunk, &got, nullptr) || got == 0) {
            throw EReadError();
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
        return handle_.Valid() && WriteAll(handle_.Get(), data);
    }
    bool Sync() override { return handle_.Valid() && FlushFileBuffers(handle_.Get()); }
    bool Close() override {
        if (!handle_.Valid()) return false;
        handle_.Close();
        return true;
    }

private:
    Handle handle_;
};

}  // namespace

std::unique_ptr<FileHold> NativeFileSystem::HoldTarget(const std::string& path) {
    // Share mode 0 keeps every other program from saving it meanwhile.
    const HANDLE h = OpenExclusive(Widen(path), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return nullptr;
        throw EFCreateError(path);
    }
    auto held = std::make_unique<WinFileHold>(h);
    if (!IsPlainFile(h)) throw EFCreateError(path);
    return held;
}

std::unique_ptr<WritableFile> NativeFileSystem::CreateTemporaryBeside(const std::string& path,
                                                                     std::string& tmpPath) {
    // A new file of our own with a short unique name ("velXXXX.tmp"): nothing that sat
    // there before is opened, and a target whose name fills the limit saves too.
    std::wstring dir = Widen(ExtractFilePath(path));
    if (dir.empty()) dir = L".";
    wchar_t made[MAX_PATH];
    if (GetTempFileNameW(dir.c_str(), L"vel", 0, made) == 0) throw EFCreateError(path);
    const std::wstring tmp = made;
    tmpPath = Narrow(tmp);

    const HANDLE h = OpenExclusive(tmp, GENERIC_WRITE, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE || !IsPlainFile(h)) {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        DeleteFileW(tmp.c_str());
        throw EFCreateError(path);
    }
    return std::make_unique<WinWritableFile>(h);
}

bool NativeFileSystem::RenameReplacing(const std::string& from, const std::string& to) {
    // Write-through: the move is on the disk when the call returns.
    return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool NativeFileSystem::SyncFolder(const std::string& dir) {
    // The move wrote through already; flushing the folder too costs little where the
    // file system allows it (NTFS does, for a handle opened with backup semantics).
    std::wstring folder = Widen(dir);
    if (folder.empty()) folder = L".";
    Handle h(CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h.Valid() && FlushFileBuffers(h.Get());
}

bool NativeFileSystem::FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::vector<DirEntry> NativeFileSystem::ListDirectory(const std::string& dir) {
    std::vector<DirEntry> entries;
    std::wstring pattern = Widen(dir);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const DWORD a = found.dwFileAttributes;
        // Hidden and system entries are not listed at all.
        if (a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const bool regular = (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                   FILE_ATTRIBUTE_DEVICE)) == 0;
        entries.push_back({Narrow(name), regular});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

bool NativeFileSystem::RemoveFile(const std::string& path) {
    return DeleteFileW(Widen(path).c_str()) != 0;
}

bool NativeFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
    return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), 0) != 0;
}

int NativeFileSystem::RemoveLeftoverTemporaries(const std::string& dir) {
    std::wstring folder = Widen(dir);
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"vel*.tmp").c_str(), &found);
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

FileSystem& DefaultFileSystem() {
    static NativeFileSystem fileSystem;
    return fileSystem;
}

}  // namespace vel
