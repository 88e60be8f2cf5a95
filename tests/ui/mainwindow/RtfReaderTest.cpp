/*
 * Checks how RTF text is read into paragraphs of plain and bold runs. A table of short inputs
 * covers the syntax one rule at a time, each compared with the exact runs expected. Two further
 * tests pass the output of StatusPanelRtf straight to ReadRtf, so they hold the writer and the
 * reader to the same escapes, bold switches and paragraph breaks. The printers make a failed
 * comparison readable.
 */
#include "ui/plain/RtfReader.h"

#include <gtest/gtest.h>

#include "ui/plain/StatusPanelText.h"

namespace vel {

// Found by argument-dependent lookup, so it lives beside RtfRun.
void PrintTo(const RtfRun& run, std::ostream* out) {
    *out << (run.Bold ? "Bold(\"" : "Plain(\"") << run.Text << "\")";
}

namespace {

RtfRun Plain(const char* text) {
    return RtfRun{text, false};
}
RtfRun Bold(const char* text) {
    return RtfRun{text, true};
}

// The outer vector holds paragraphs, the inner ones their runs. Input without any text is expected
// as {{}}, one paragraph without runs, and not as an empty list.
struct ReadCase {
    const char* What;
    const char* Rtf;
    std::vector<RtfParagraph> Paragraphs;
};

// GoogleTest calls this to show the parameter of a failed case, whose generated name carries only
// an index.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.What;
}

class ReadRtfTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRtfTest, ReadsParagraphsOfRuns) {
    EXPECT_EQ(ReadRtf(GetParam().Rtf), GetParam().Paragraphs) << GetParam().What;
}

// One blank after a control word belongs to the word. In "\b0  c" the first blank ends \b0 and the
// second is text, hence the run " c". The names are built from the index because GoogleTest
// accepts no blanks or punctuation in them, which the descriptions contain.
INSTANTIATE_TEST_SUITE_P(
    Subset, ReadRtfTest,
    ::testing::Values(
        ReadCase{"empty", "", {{}}}, ReadCase{"plain text", "{\\rtf1 hello}", {{Plain("hello")}}},
        ReadCase{"blank after a control word is consumed, a second one is text",
                 "{\\rtf1  two}",
                 {{Plain(" two")}}},
        ReadCase{
            "bold on and off", "{\\rtf1 a \\b b\\b0  c}", {{Plain("a "), Bold("b"), Plain(" c")}}},
        ReadCase{"a control word ends at a non-letter",
                 "{\\rtf1 \\b{x}\\b0.}",
                 {{Bold("x"), Plain(".")}}},
        ReadCase{"bold ends with its group", "{\\rtf1 {\\b in}out}", {{Bold("in"), Plain("out")}}},
        ReadCase{"escapes are literal text", "{\\rtf1 \\\\b \\{x\\}}", {{Plain("\\b {x}")}}},
        ReadCase{"font table skipped with its groups",
                 "{\\rtf1{\\fonttbl{\\f0\\fnil MS Sans Serif;}}\\fs16 x}",
                 {{Plain("x")}}},
        ReadCase{"paragraphs; line breaks are not text",
                 "{\\rtf1\r\n\\pard one\r\n\\par two}",
                 {{Plain("one")}, {Plain("two")}}},
        ReadCase{
            "an empty paragraph stays", "{\\rtf1 a\\par\\par b}", {{Plain("a")}, {}, {Plain("b")}}},
        ReadCase{"unknown control words and parameters pass",
                 "{\\rtf1\\ansi\\deff0\\li-120 z}",
                 {{Plain("z")}}},
        ReadCase{"unbalanced input does not fail", "}}a{\\b b", {{Plain("a"), Bold("b")}}},
        ReadCase{"a lone backslash at the end", "x\\", {{Plain("x")}}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(StatusPanelReadTest, ShowsTheStatusPanelAsFourLabelledLines) {
    // The backslash and the braces of the project path are RTF syntax themselves. They come back
    // unchanged only if the writer escapes them and the reader undoes that.
    const StatusPanelValues values{"C:\\{work}", "1h 0m 0s", "2025-12-09 12:00:00", "0h 0m 5s"};
    const std::vector<RtfParagraph> expected = {
        {Plain("Project: "), Bold("C:\\{work}")},
        {Plain("Project total work time: "), Bold("1h 0m 0s")},
        {Plain("Current session begin: "), Bold("2025-12-09 12:00:00")},
        {Plain("Current session length: "), Bold("0h 0m 5s")},
    };
    EXPECT_EQ(ReadRtf(StatusPanelRtf(values)), expected);
}

TEST(StatusPanelReadTest, EmptyValuesLeaveOnlyTheLabels) {
    const std::vector<RtfParagraph> expected = {
        {Plain("Project: ")},
        {Plain("Project total work time: ")},
        {Plain("Current session begin: ")},
        {Plain("Current session length: ")},
    };
    // An empty value must add no run at all: an empty bold run after the label would make the
    // paragraphs unequal.
    EXPECT_EQ(ReadRtf(StatusPanelRtf({})), expected);
}

}  // namespace
}  // namespace vel
