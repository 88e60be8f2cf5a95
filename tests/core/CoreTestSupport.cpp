/*
 * Turns sessions into expected file bytes, 16 per session, begin before length; no sessions give
 * an empty string.
 */
#include "tests/core/CoreTestSupport.h"

#include <bit>
#include <cstdint>

namespace vel::test {

namespace {

void AppendLittleEndian(std::string& out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    // Shifting yields the low byte first whatever the host's byte order.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

}  // namespace

std::string RecordBytes(const std::vector<TSession>& sessions) {
    std::string out;
    for (const TSession& s : sessions) {
        AppendLittleEndian(out, s.SessionBegin);
        AppendLittleEndian(out, s.SessionLength);
    }
    return out;
}

}  // namespace vel::test
