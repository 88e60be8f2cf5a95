#include "platform/Paths.h"

#include "platform/WinPath.h"

namespace vel {

namespace {

std::wstring ModulePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return L"";
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);  // truncated: try a larger buffer
    }
}

// The file's own path with every link, junction and mount point on the way
// resolved; empty when the system cannot tell.
std::wstring FinalPath(const std::wstring& path) {
    // Opened for no access at all: that works on a running executable and follows links.
    const HANDLE h = CreateFileW(Win32Path(Narrow(path)).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return L"";
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= buffer.size()) {
        buffer.resize(n);
        n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    CloseHandle(h);
    if (n == 0 || n >= buffer.size()) return L"";
    buffer.resize(n);
    return WithoutLongPrefix(buffer);
}

}  // namespace

std::string ExecutablePath() {
    const std::wstring module = ModulePath();
    if (module.empty()) return "";
    const std::wstring resolved = FinalPath(module);
    return Narrow(resolved.empty() ? module : resolved);
}

std::string ExtractFilePath(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace vel
