#include "platform/FileName.h"

namespace vel {

namespace {

// NAME_MAX of the usual Linux file systems; a file name is counted in bytes.
constexpr std::size_t kMostFileNameBytes = 255;

}  // namespace

bool SameFileName(std::string_view a, std::string_view b) {
    return a == b;
}

std::string FileNameProblem(std::string_view stem, std::string_view suffix) {
    // "/" would reach another folder; NUL would end the name early.
    for (char ch : stem) {
        if (ch == '/' || ch == '\0') return RefusedCharacterProblem(ch);
    }
    const std::size_t room =
        kMostFileNameBytes > suffix.size() ? kMostFileNameBytes - suffix.size() : 0;
    if (stem.size() > room) return TooLongProblem(stem.size(), room);
    return {};
}

}  // namespace vel
