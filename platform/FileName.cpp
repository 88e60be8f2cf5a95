/*
 * Builds the sentence endings with which the per-system file name rules say why a name is refused.
 */
#include "platform/FileName.h"

#include "platform/Text.h"

namespace vel {

std::string RefusedCharacterProblem(char ch) {
    const auto byte = static_cast<unsigned char>(ch);
    // Visible ASCII is shown as itself; blanks, control characters and bytes from 7F up appear as
    // hexadecimal, a NUL as 00.
    if (byte > ' ' && byte < 0x7f) return FormatText("cannot contain \"%c\"", ch);
    return FormatText("cannot contain the character %02X (hexadecimal)", byte);
}

std::string DeviceNameProblem() {
    return "is the name of a device";
}

std::string TooLongProblem(std::size_t stemBytes, std::size_t mostStemBytes) {
    return "has " + std::to_string(stemBytes) + " bytes, more than the " +
           std::to_string(mostStemBytes) + " a name can have";
}

}  // namespace vel
