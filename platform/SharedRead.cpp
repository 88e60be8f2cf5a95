/*
 * Adapts the callback form of ReadFileShared to a string, resized before the bytes arrive.
 */
#include "platform/SharedRead.h"

namespace vel {

std::string ReadFileShared(const std::string& path) {
    std::string bytes;
    ReadFileShared(path, [&](std::size_t n) {
        bytes.resize(n);
        return bytes.data();
    });
    return bytes;
}

}  // namespace vel
