#include "platform/FileSystem.h"

namespace vel {

std::string FileSystem::ReadFile(const std::string& path, std::uint64_t maxBytes,
                                 std::uint64_t blockSize) {
    std::string bytes;
    ReadFileInto(path, maxBytes, blockSize, [&](std::size_t size) {
        bytes.resize(size);
        return bytes.data();
    });
    return bytes;
}

}  // namespace vel
