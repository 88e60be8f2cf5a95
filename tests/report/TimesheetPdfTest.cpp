// The timesheet's PDF read back by a real reader (poppler-utils): its text holds
// every session, note and total, its pages are numbered and of the asked size.

#include "report/pdf/TimesheetPdf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/TempDir.h"

namespace vel::test {
namespace {

// What the command prints; nullopt-like "" with ok false when it cannot run.
std::string Output(const std::string& command, bool& ok) {
    std::string out;
    // Error output is discarded, so the returned text is standard output alone.
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        ok = false;
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // The pipe has been read to its end by now, so the command is not cut off while writing. The
    // exit status must be 0; a shell that cannot find the command returns 127, so a missing tool
    // gives false here too.
    ok = pclose(pipe) == 0;
    return out;
}

// Goes by the exit status and ignores the version text. Only pdftotext is asked for, as pdfinfo
// comes in the same poppler-utils package.
bool HavePoppler() {
    bool ok = false;
    Output("pdftotext -v", ok);
    return ok;
}

// Keeps the shell from splitting or expanding the path, which must not contain a single quote
// itself.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// A sheet with one project and one period. The totals are plain text, set to match one hour for
// each session.
Timesheet Sheet(int sessions) {
    Timesheet sheet;
    sheet.Title = "Timesheet";
    sheet.Person = "Zoë Example";
    sheet.Range = "2026-12-01 .. 2026-12-31";
    TimesheetProject project;
    project.Name = "Acme, Inc";
    TimesheetPeriod period;
    period.Label = "2026-W49 (2026-12-01 .. 2026-12-06)";
    for (int i = 0; i < sessions; ++i) {
        char begin[32];
        // Ten sessions a day, from 08:00 to 17:00. For i = 119 this gives day 1 + 11 = 12 and hour
        // 8 + 9 = 17, the last row of the 120 used below.
        std::snprintf(begin, sizeof begin, "2026-12-%02d %02d:00:00", 1 + i / 10, 8 + i % 10);
        period.Rows.push_back({begin, begin, "1h 0m 0s",
                               i % 5 == 0 ? "note number " + std::to_string(i) +
                                                " about the login form and the report"
                                          : ""});
    }
    period.Total = std::to_string(sessions) + "h 0m 0s";
    project.Periods.push_back(period);
    project.Total = period.Total;
    sheet.Projects.push_back(project);
    sheet.GrandTotal = project.Total;
    return sheet;
}

TEST(TimesheetPdfTest, APopplerReaderFindsEverySessionNoteTotalAndPageNumber) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext is not installed (scripts/setup.sh test)";
    TempDir dir;
    const std::string path = dir.File("sheet.pdf");
    std::string error;
    ASSERT_TRUE(WriteTimesheetPdf(Sheet(120), path, Paper::A4, error)) << error;
    bool ok = false;
    const std::string info = Output("pdfinfo " + Quoted(path), ok);
    ASSERT_TRUE(ok) << info;
    // pdfinfo adds the paper's name in brackets when it recognises the page size.
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    int pages = 0;
    const std::size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos);
    // "Pages:" is six characters long, and stoi skips the padding after it.
    pages = std::stoi(info.substr(at + 6));
    EXPECT_GE(pages, 3);

    // With -layout, text that stands on one line of the page stays on one line, which the totals
    // below rely on. The final dash sends the text to standard output.
    const std::string text = Output("pdftotext -layout " + Quoted(path) + " -", ok);
    ASSERT_TRUE(ok);
    for (const char* expected : {"Timesheet", "Zoë Example", "2026-12-01 .. 2026-12-31",
                                 "Acme, Inc", "2026-W49 (2026-12-01 .. 2026-12-06)",
                                 "Grand total: 120h 0m 0s", "Total Acme, Inc: 120h 0m 0s"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The space after the number matters: without it, "note number 10" would also be found in
    // "note number 100".
    for (int i = 0; i < 120; i += 5)
        EXPECT_NE(text.find("note number " + std::to_string(i) + " "), std::string::npos) << i;
    EXPECT_NE(text.find("2026-12-12 17:00:00"), std::string::npos);
    for (int p = 1; p <= pages; ++p) {
        const std::string number = "Page " + std::to_string(p) + " of " + std::to_string(pages);
        EXPECT_NE(text.find(number), std::string::npos) << number;
    }
    // Each page break is a form feed; the numbers stand one per page.
    std::size_t feeds = 0;
    for (char c : text) feeds += c == '\f';
    // pdftotext ends the last page with a form feed as well, so the count equals the number of
    // pages, not one less.
    EXPECT_EQ(feeds, static_cast<std::size_t>(pages));
}

TEST(TimesheetPdfTest, LetterPaperAndAnEmptySheet) {
    if (!HavePoppler()) GTEST_SKIP() << "pdftotext is not installed (scripts/setup.sh test)";
    TempDir dir;
    const std::string path = dir.File("empty.pdf");
    // No projects at all, yet the file must still have one numbered page that says why it is
    // empty.
    Timesheet empty;
    empty.Title = "Timesheet";
    empty.GrandTotal = "0h 0m 0s";
    std::string error;
    ASSERT_TRUE(WriteTimesheetPdf(empty, path, Paper::Letter, error)) << error;
    bool ok = false;
    const std::string info = Output("pdfinfo " + Quoted(path), ok);
    EXPECT_NE(info.find("(letter)"), std::string::npos) << info;
    // The run of spaces is pdfinfo's own column padding.
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    const std::string text = Output("pdftotext " + Quoted(path) + " -", ok);
    EXPECT_NE(text.find("No sessions in this range"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
}

TEST(TimesheetPdfTest, AFileThatCannotBeMadeSaysSoAndLeavesWhatWasThere) {
    TempDir dir;
    std::string error;
    // The folder "missing" does not exist and is not created on the way. No reader is needed here,
    // so the test runs without Poppler too.
    EXPECT_FALSE(WriteTimesheetPdf(Sheet(3), dir.File("missing/sheet.pdf"), Paper::A4, error));
    EXPECT_EQ(error, "Cannot create file " + dir.File("missing/sheet.pdf"));
}

}  // namespace
}  // namespace vel::test
