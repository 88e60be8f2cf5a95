#include <windows.h>
// after windows.h
#include <winioctl.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "tests/support/TempDir.h"

namespace vel::test {

// CreateDirectoryW fails on a name that exists, so a folder is never shared.
std::string MakeFreshFolder() {
    std::random_device seed;
    std::mt19937 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            base / ("veltrum-test-" + std::to_string(random() % 1000000000u));
        const std::wstring wide = folder.wstring();
        if (CreateDirectoryW(wide.c_str(), nullptr)) {
            // The first call only measures; with length -1, n includes the terminating zero, which
            // is cut off below.
            const int n =
                WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
            std::string text(static_cast<std::size_t>(n), '\0');
            WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), n, nullptr, nullptr);
            text.resize(text.size() - 1);  // the terminating zero
            return text;
        }
        // Only a taken name is worth another try; a missing or read-only base would fail for each
        // name.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("cannot make a temporary folder");
}

// Not std::filesystem::resize_file: mingw's ftruncate64 refuses any size beyond the
// disk's free room, so a large file would come and go with what else fills the disk.
// Marked sparse first, NTFS takes no clusters for it either.
void TempDir::WriteSparse(std::string_view name, std::uint64_t size) const {
    const std::string path = File(name);
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), n);
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make " + path);
    DWORD returned = 0;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    const bool made =
        DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) &&
        SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!made) {
        throw std::runtime_error("cannot make " + path + " sparse of " + std::to_string(size) +
                                 " bytes (error " + std::to_string(error) + ")");
    }
}

}  // namespace vel::test
