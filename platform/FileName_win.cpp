#include <windows.h>

#include <array>
#include <string>

#include "platform/FileName.h"
#include "platform/WinText.h"

namespace vel {

namespace {

// A path component holds at most 255 characters. Counting the code page's bytes
// instead refuses some long names of a multi-byte code page, never admits one too long.
constexpr std::size_t kMostFileNameBytes = 255;

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Windows opens the device whatever follows the first dot ("NUL.txt", "con .velp"),
// and the digits ¹ ² ³ (in UTF-8) count as digits after COM and LPT.
bool IsDeviceName(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
    for (char& c : base) c = Upper(c);
    static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view device : kPlain) {
        if (base == device) return true;
    }
    if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) {
        return false;
    }
    const std::string_view digit = std::string_view(base).substr(3);
    if (digit.size() == 1) return digit[0] >= '0' && digit[0] <= '9';
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

// The first byte that is not ASCII, when the text is not UTF-8; npos when it is.
std::size_t FirstNonUtf8Byte(std::string_view text) {
    if (text.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                            static_cast<int>(text.size()), nullptr, 0) != 0) {
        return std::string_view::npos;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::string FileNameProblem(std::string_view stem, std::string_view suffix) {
    // What Windows reads as a separator, a drive or stream, a wildcard or a
    // redirection, and the control characters, which no file name may hold.
    for (char ch : stem) {
        if (static_cast<unsigned char>(ch) < 0x20 ||
            std::string_view("\\/:*?\"<>|").find(ch) != std::string_view::npos) {
            return RefusedCharacterProblem(ch);
        }
    }
    // Names are UTF-8 here; other bytes would turn into U+FFFD, and two such names
    // would stand for one file.
    if (const std::size_t bad = FirstNonUtf8Byte(stem); bad != std::string_view::npos) {
        return RefusedCharacterProblem(stem[bad]);
    }
    if (IsDeviceName(stem)) return DeviceNameProblem();
    const std::size_t room =
        kMostFileNameBytes > suffix.size() ? kMostFileNameBytes - suffix.size() : 0;
    if (stem.size() > room) return TooLongProblem(stem.size(), room);
    return {};
}

bool SameFileName(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const std::wstring wideA = Widen(std::string(a));
    const std::wstring wideB = Widen(std::string(b));
    return CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace vel
