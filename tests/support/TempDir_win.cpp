/*
 * Tries random names under the temporary folder until CreateDirectoryW makes one, and returns that
 * path as UTF-8. It throws after 100 taken names or at the first other error.
 */
#include <windows.h>

#include <filesystem>
#include <random>
#include <stdexcept>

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

}  // namespace vel::test
