/*
 * These tests cover reading integers from text, printf-style formatting and case folding limited
 * to ASCII letters. Accepted and refused integers are separate parameter lists, since a refusal is
 * an EConvertError whose message is checked too.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/Errors.h"

namespace vel {
namespace {

struct IntCase {
    const char* text;
    int value;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const IntCase& c, std::ostream* os) {
    *os << c.text;
}

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, Reads) {
    EXPECT_EQ(GetParam().value, StrToInt(GetParam().text));
}

// The smallest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int. The
// long run of zeros before 99 shows that the value is what must fit, not the number of digits.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntTest,
                         ::testing::Values(IntCase{"0", 0}, IntCase{"42", 42}, IntCase{"-42", -42},
                                           IntCase{"+7", 7}, IntCase{"007", 7},
                                           IntCase{"  12\t ", 12},
                                           IntCase{"2147483647", 2147483647},
                                           IntCase{"-2147483648", -2147483647 - 1},
                                           IntCase{"00000000000000000000099", 99}));

class StrToIntRejectsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(StrToIntRejectsTest, WithTheConversionMessage) {
    const std::string text = GetParam();
    try {
        StrToInt(text);
        // Reached only when nothing was thrown; FAIL then ends the test.
        FAIL() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
        EXPECT_EQ("'" + text + "' is not a valid integer value", std::string(e.what()));
    }
}

// The limits are tried one step outside the range on both sides. The last case is a full-width
// digit one in UTF-8, which is not an ASCII digit.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntRejectsTest,
                         ::testing::Values("", " ", "-", "+", "--1", "+-1", "2147483648",
                                           "-2147483649", "99999999999999999999", "12a", "1 2",
                                           "0x10", "$10", "1.0", "- 1", "\xef\xbc\x91"));

TEST(FormatTextTest, FormatsLikePrintf) {
    EXPECT_EQ("Project 'a' has 3 sessions", FormatText("Project '%s' has %d sessions", "a", 3));
    EXPECT_EQ("", FormatText("%s", ""));
    // The result is 5002 characters long and must come back whole, so no short fixed buffer will
    // do.
    const std::string longText(5000, 'x');
    EXPECT_EQ(longText + "-1", FormatText("%s%d", longText.c_str(), -1));
}

TEST(CaseTest, FoldsOnlyLatinLetters) {
    EXPECT_EQ("abc.velp \xc3\x84", AsciiLower("AbC.VELP \xc3\x84"));
    EXPECT_TRUE(SameTextIgnoringCase("Name.VELP", "name.velp"));
    EXPECT_FALSE(SameTextIgnoringCase("name.velp", "name.velp "));
    // These bytes are the capital and small a with umlaut in UTF-8. They differ only in case, yet
    // count as different.
    EXPECT_FALSE(SameTextIgnoringCase("\xc3\x84", "\xc3\xa4"));
}

}  // namespace
}  // namespace vel
