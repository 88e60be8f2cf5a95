/*
 * Makes the folder with mkdtemp, which writes the chosen name over the X's in pattern itself.
 */
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "tests/support/TempDir.h"

namespace vel::test {

std::string MakeFreshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veltrum-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace vel::test
