/*
 * Reads an ordinary disk file whole into memory that the caller supplies. Whatever cannot be
 * opened or is not an ordinary file is refused before the callback runs. The size taken from the
 * open handle then goes to destination, and the loop fills the buffer it returns.
 */
#include "platform/Errors.h"
#include "platform/SharedRead.h"
#include "platform/SystemReason.h"
#include "platform/WinPath.h"

namespace vel {

void ReadFileShared(const std::string& path, const std::function<char*(std::size_t)>& destination) {
    // Every share flag, delete included, so the running program can still replace the
    // file by a move while it is open here. The "\\?\" form reaches past MAX_PATH.
    const HANDLE file =
        CreateFileW(Win32Path(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw EFOpenError(path, SystemReasonFor(path, LastSystemError()));
    // Made only once the handle is known to be good, so it closes the file on return and on each
    // throw below, one from destination included.
    struct Closer {
        HANDLE h;
        ~Closer() { CloseHandle(h); }
    } closer{file};

    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER size{};
    // The open took a link itself instead of its target, so a link shows its reparse attribute
    // here and is refused, as folders and pipes are.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !GetFileSizeEx(file, &size)) {
        throw EFOpenError(path, kReasonNotAFile);
    }
    const std::size_t total = static_cast<std::size_t>(size.QuadPart);
    // Called with 0 for an empty file too. The buffer must hold total bytes, and after a throw
    // below it may be partly filled.
    char* bytes = destination(total);
    std::size_t done = 0;
    while (done < total) {
        const std::size_t left = total - done;
        // ReadFile counts in a DWORD, so 2.5 GiB is asked for as 1, 1 and 0.5 GiB when each read
        // comes back full.
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD got = 0;
        if (!::ReadFile(file, bytes + done, chunk, &got, nullptr) || got == 0) {
            throw EReadError(path, got == 0 && GetLastError() == 0
                                       ? kReasonShrank
                                       : SystemReason(LastSystemError()));
        }
        done += got;
    }
}

}  // namespace vel
