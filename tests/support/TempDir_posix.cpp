/*
 * Makes the POSIX folder with mkdtemp and sparse files by growing empty ones.
 */
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "tests/support/TempDir.h"

namespace vel::test {

std::string MakeFreshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrum-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void TempDir::WriteSparse(std::string_view name, std::uint64_t size) const {
    // resize_file needs a file that exists.
    Write(name, "");
    std::filesystem::resize_file(File(name), size);
}

}  // namespace vel::test
