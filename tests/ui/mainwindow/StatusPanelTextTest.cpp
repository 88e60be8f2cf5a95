/*
 * Pins down the status panel's text in two steps. Exact RTF strings are checked first for a few
 * panels; then the paragraphs built directly from the values are compared with what ReadRtf makes
 * of the RTF for the same values. The second check therefore only shows that the two paths agree,
 * and the literal strings are what fix the content. Escaping is also tested alone, since both a
 * project name and the RTF markup may hold backslashes and braces.
 */
#include "ui/plain/StatusPanelText.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct PanelCase {
    const char* What;
    StatusPanelValues Values;
    const char* Rtf;
};

void PrintTo(const PanelCase& c, std::ostream* out) {
    *out << c.What;
}

class StatusPanelRtfTest : public ::testing::TestWithParam<PanelCase> {};

TEST_P(StatusPanelRtfTest, BuildsSixLinesEndedByCrLf) {
    EXPECT_EQ(StatusPanelRtf(GetParam().Values), GetParam().Rtf) << GetParam().What;
}

// Empty values still leave their bold on and off pair, so the line structure stays the same. In
// the last case an unescaped name would switch bold off at its own \b0 and open a group at its
// brace.
INSTANTIATE_TEST_SUITE_P(
    Panels, StatusPanelRtfTest,
    ::testing::Values(PanelCase{"nothing open",
                                {},
                                "{\\rtf1{\\fonttbl{\\f0\\fnil MS Sans Serif;}}\\fs16 \r\n"
                                "\\pard Project: \\b \\b0 \r\n"
                                "\\par Project total work time: \\b \\b0 \r\n"
                                "\\par Current session begin: \\b \\b0 \r\n"
                                "\\par Current session length: \\b \\b0 \r\n"
                                "}\r\n"},
                      PanelCase{"counting",
                                {"Alpha", "1h 2m 3s", "2025-12-09 12:00:00", "0h 0m 3s"},
                                "{\\rtf1{\\fonttbl{\\f0\\fnil MS Sans Serif;}}\\fs16 \r\n"
                                "\\pard Project: \\b Alpha\\b0 \r\n"
                                "\\par Project total work time: \\b 1h 2m 3s\\b0 \r\n"
                                "\\par Current session begin: \\b 2025-12-09 12:00:00\\b0 \r\n"
                                "\\par Current session length: \\b 0h 0m 3s\\b0 \r\n"
                                "}\r\n"},
                      PanelCase{"a name that is RTF itself",
                                {"a\\b0{x}", "0h 0m 0s", "", ""},
                                "{\\rtf1{\\fonttbl{\\f0\\fnil MS Sans Serif;}}\\fs16 \r\n"
                                "\\pard Project: \\b a\\\\b0\\{x\\}\\b0 \r\n"
                                "\\par Project total work time: \\b 0h 0m 0s\\b0 \r\n"
                                "\\par Current session begin: \\b \\b0 \r\n"
                                "\\par Current session length: \\b \\b0 \r\n"
                                "}\r\n"}),
    [](const auto& info) {
        std::string name = info.param.What;
        // Test names take only letters, digits and underscores, so "nothing open" becomes
        // nothing_open. Descriptions that differ only in punctuation would give the same name,
        // which GoogleTest rejects. The cast matters because isalnum is undefined for negative
        // char values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// What a tick shows is what the text reads as, for any value.
TEST(StatusPanelParagraphsTest, AreWhatTheRichTextReadsAs) {
    // Chosen to upset a reader of RTF: blanks at the edges, where one blank after a control word
    // is only its delimiter, text that looks like control words, UTF-8 beyond ASCII, a tab, and
    // braces in the wrong order.
    const StatusPanelValues cases[] = {
        {},
        {"Alpha", "1h 2m 3s", "2025-12-09 12:00:00", "0h 0m 3s"},
        {"a\\b0{x}", "0h 0m 0s", "", ""},
        {" spaced ", "  ", "", "0h 0m 1s"},
        {"\\u8364? \\'e9 \\par", "", "", ""},
        {"Caf\xc3\xa9 \xe2\x8c\x9a", "9999h 59m 59s", "", ""},
        {"tab\there", "", "", ""},
        {"}{", "", "", ""},
    };
    for (const StatusPanelValues& values : cases) {
        SCOPED_TRACE(values.Project);
        EXPECT_EQ(StatusPanelParagraphs(values), ReadRtf(StatusPanelRtf(values)));
    }
}

TEST(EscapeRtfTest, EscapesOnlyBackslashAndBraces) {
    EXPECT_EQ(EscapeRtf("plain text 100% ok"), "plain text 100% ok");
    // Three characters become six, each with a backslash before it; the C++ literals double every
    // backslash once more.
    EXPECT_EQ(EscapeRtf("\\{}"), "\\\\\\{\\}");
    EXPECT_EQ(EscapeRtf(""), "");
}

}  // namespace
}  // namespace vel
