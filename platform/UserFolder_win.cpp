#include <windows.h>

#include "platform/SystemReason.h"
#include "platform/UserFolder.h"
#include "platform/WinPath.h"

namespace vel {

std::string UserDataFolder() {
    // What the system sets for every session: the user's local application data.
    wchar_t buffer[32768];
    const DWORD n =
        GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, sizeof buffer / sizeof *buffer);
    if (n == 0 || n >= sizeof buffer / sizeof *buffer) return {};
    std::string dir = Narrow(std::wstring(buffer, n));
    if (dir.back() != '\\') dir += '\\';
    return dir + "Veltrum\\";
}

bool MakeFolders(const std::string& dir, std::string& reason) {
    const std::wstring whole = Win32Path(dir);
    // Each level below the drive in turn; the ones there already stay as they are.
    const std::size_t start = whole.rfind(L"\\\\?\\", 0) == 0 ? 7 : 3;
    for (std::size_t at = whole.find(L'\\', start);; at = whole.find(L'\\', at + 1)) {
        const std::wstring part = whole.substr(0, at);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            reason = SystemReason(LastSystemError());
            return false;
        }
        if (at == std::string::npos || at + 1 == whole.size()) break;
    }
    const DWORD attributes = GetFileAttributesW(whole.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = SystemReason(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return true;
}

}  // namespace vel
