/*
 * Checks the names that only Windows gives a special meaning, each with the suffix ".velp" as in a
 * real save. One table pairs a name with whether it must be accepted, and near misses stand beside
 * the refused ones.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/FileName.h"

namespace vel {
namespace {

// What Windows treats as a separator, a stream, a wildcard or a device is refused,
// as "/" is everywhere.
struct WinNameCase {
    const char* label;
    std::string name;
    bool plain;
};
void PrintTo(const WinNameCase& c, std::ostream* os) {
    *os << c.label;
}

class WindowsFileNameTest : public ::testing::TestWithParam<WinNameCase> {};

TEST_P(WindowsFileNameTest, RefusesWhatWindowsReadsAsMoreThanAName) {
    // Only refused or accepted is compared, not the wording.
    EXPECT_EQ(FileNameProblem(GetParam().name, ".velp").empty(), GetParam().plain);
}

// Windows looks for a device in the part before the first dot and ignores trailing blanks, so
// "CON.velp" and "NUL .velp" are still devices. "COM10", "LPT" and "nul-project" are not, and
// ".con" has nothing before its dot. C2 B9 is a superscript one, which counts as a digit there; a
// lone E9 is Latin-1, not UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsFileNameTest,
    ::testing::Values(
        WinNameCase{"Backslash", "..\\escaped", false}, WinNameCase{"DriveColon", "C:evil", false},
        WinNameCase{"Stream", "a:stream", false}, WinNameCase{"Star", "a*b", false},
        WinNameCase{"Question", "a?b", false}, WinNameCase{"Quote", "a\"b", false},
        WinNameCase{"Less", "a<b", false}, WinNameCase{"Greater", "a>b", false},
        WinNameCase{"Bar", "a|b", false}, WinNameCase{"Tab", "a\tb", false},
        WinNameCase{"Con", "CON", false}, WinNameCase{"ConLower", "con", false},
        WinNameCase{"ConWithExtension", "Con.txt", false},
        WinNameCase{"NulTrailingBlank", "NUL ", false}, WinNameCase{"Aux", "aux", false},
        WinNameCase{"Prn", "prn.x", false}, WinNameCase{"Com1", "COM1", false},
        WinNameCase{"Lpt9", "lpt9", false}, WinNameCase{"Com0", "COM0", false},
        WinNameCase{"ComSuperscript", "COM\xC2\xB9", false}, WinNameCase{"ConIn", "CONIN$", false},
        WinNameCase{"ConOut", "conout$", false}, WinNameCase{"NotUtf8", "Caf\xE9", false},
        WinNameCase{"Console", "CONSOLE", true}, WinNameCase{"Com10", "COM10", true},
        WinNameCase{"LptAlone", "LPT", true}, WinNameCase{"NulInside", "nul-project", true},
        WinNameCase{"DotCon", ".con", true}, WinNameCase{"Accented", "Caf\xC3\xA9", true},
        WinNameCase{"Blank", "a b", true}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vel
