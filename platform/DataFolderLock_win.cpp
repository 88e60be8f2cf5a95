#include <windows.h>

#include "platform/DataFolderLock.h"
#include "platform/WinPath.h"

namespace vel {

DataFolderLock::DataFolderLock(const std::string& dir) {
    std::string path = dir;
    if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
    path += kDataFolderLockName;
    const std::wstring wide = Win32Path(path);

    // Share mode 0 is the lock: no other open of the file succeeds while it is held.
    // Read access alone, so a folder that takes no new file still lets an earlier
    // run's file be opened.
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
            outcome_ = Outcome::HeldByAnother;
        }
        return;
    }
    handle_ = h;
    outcome_ = Outcome::Held;
}

DataFolderLock::~DataFolderLock() {
    Release();
}

void DataFolderLock::Release() {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
}

}  // namespace vel
