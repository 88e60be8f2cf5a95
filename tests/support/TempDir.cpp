/*
 * Wraps a real folder whose path is fixed at construction; the file methods join names to that
 * path, and the destructor removes the tree.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vel::test {

TempDir::TempDir() : path_(MakeFreshFolder() + "/") {}

// If this throws, the destructor does not run, so a folder that already had the name is left
// alone.
TempDir::TempDir(const TempDir& parent, std::string_view name) : path_(parent.File(name) + "/") {
    if (!std::filesystem::create_directory(parent.File(name))) {
        throw std::runtime_error("cannot make the folder " + parent.File(name));
    }
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::Read(std::string_view name) const {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempDir::Exists(std::string_view name) const {
    std::error_code ignored;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(File(name), ignored));
}

}  // namespace vel::test
