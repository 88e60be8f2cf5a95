/*
 * Checks which file names are refused and the exact words of the refusal. FileNameProblem returns
 * an empty text for a name it accepts; RefusedCharacterProblem only words the message for one
 * character.
 */
#include "platform/FileName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

TEST(FileNameProblemTest, RefusesWhatNoFileNameHere) {
    struct Case {
        std::string stem;
        std::string suffix;
        std::string problem;
    };
    // The limit on the stem is 255 less the suffix: with the 5 bytes of ".velp" it is 250. An
    // empty stem and ".." pass because the suffix makes them ".velp" and "...velp".
    const std::vector<Case> cases = {
        {"Work", ".velp", ""},
        {"", ".velp", ""},
        {"..", ".velp", ""},
        {" a b {c} \xc3\xa9 ", ".velp", ""},
        {"a/b", ".velp", "cannot contain \"/\""},
        {"/", "", "cannot contain \"/\""},
        {std::string("a\0b", 3), ".velp", "cannot contain the character 00 (hexadecimal)"},
        // 255 bytes in all, the suffix's bytes included.
        {std::string(250, 'x'), ".velp", ""},
        {std::string(251, 'x'), ".velp", "has 251 bytes, more than the 250 a name can have"},
        {std::string(255, 'x'), "", ""},
        {std::string(256, 'x'), "", "has 256 bytes, more than the 255 a name can have"},
        // Counted in bytes: 126 two-byte letters are 252 bytes.
        {[] {
             std::string s;
             for (int i = 0; i < 126; ++i) s += "\xc3\xa9";
             return s;
         }(),
         ".velp", "has 252 bytes, more than the 250 a name can have"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameProblem(c.stem, c.suffix), c.problem) << c.stem.size() << " bytes";
    }
}

TEST(FileNameProblemTest, NamesACharacterThatDoesNotPrint) {
    // A blank is given in hexadecimal as it would not show between quotes, though FileNameProblem
    // accepts blanks. FF must not come out sign-extended where char is signed.
    EXPECT_EQ(RefusedCharacterProblem('\x1f'), "cannot contain the character 1F (hexadecimal)");
    EXPECT_EQ(RefusedCharacterProblem('\xff'), "cannot contain the character FF (hexadecimal)");
    EXPECT_EQ(RefusedCharacterProblem(' '), "cannot contain the character 20 (hexadecimal)");
    EXPECT_EQ(RefusedCharacterProblem(':'), "cannot contain \":\"");
}

}  // namespace
}  // namespace vel
