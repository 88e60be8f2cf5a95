/*
 * Turns bytes from the platform's FillRandom into hex text, and throws before any text is built
 * when the source fails.
 */
#include "platform/MachineInfo.h"

#include <vector>

#include "platform/Errors.h"

namespace vel {

std::string RandomHex(std::size_t count) {
    std::vector<unsigned char> bytes(count);
    if (!FillRandom(bytes.data(), count)) {
        throw Exception("The system gave no random numbers for this computer's identity");
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        // High half first: the byte 0x3A becomes "3a".
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

}  // namespace vel
