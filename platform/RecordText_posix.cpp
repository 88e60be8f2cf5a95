#include "platform/RecordText.h"

namespace vel {

namespace {

bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

std::string NameToRecordText(const std::string& name, std::size_t maxBytes) {
    if (name.size() <= maxBytes) return name;
    // The longest prefix that does not split a UTF-8 character. Text that is not
    // UTF-8 (more continuation bytes than a character has) is cut at the limit.
    constexpr std::size_t kMaxContinuationBytes = 3;
    for (std::size_t back = 0; back <= kMaxContinuationBytes && back < maxBytes; ++back) {
        if (!IsUtf8Continuation(name[maxBytes - back])) return name.substr(0, maxBytes - back);
    }
    return name.substr(0, maxBytes);
}

std::string NameFromRecordText(std::string_view bytes) {
    return std::string(bytes);
}

}  // namespace vel
