#include <gtest/gtest.h>

#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "report/ReportTool.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileSystemWrapper.h"
#include "tests/support/TempDir.h"

namespace vel::test {
namespace {

// The real files, with one more project listed than the folder holds: as when a
// file goes between the listing and the read.
class ListsAGhost final : public FileSystemWrapper {
public:
    ListsAGhost() : FileSystemWrapper(DefaultFileSystem()) {}
    std::vector<DirEntry> ListDirectory(const std::string& dir) override {
        auto entries = FileSystemWrapper::ListDirectory(dir);
        if (Ghost) entries.push_back({"Ghost.velp", true});
        return entries;
    }
    std::unique_ptr<FileHold> HoldTarget(const std::string&) override {
        ADD_FAILURE() << "the report wrote a file";
        return nullptr;
    }
    std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string& path,
                                                        std::string&) override {
        ADD_FAILURE() << "the report wrote a file";
        throw EFCreateError(path);
    }
    bool RenameReplacing(const std::string&, const std::string&) override {
        ADD_FAILURE() << "the report replaced a file";
        return false;
    }
    bool RemoveFile(const std::string&) override {
        ADD_FAILURE() << "the report removed a file";
        return false;
    }
    bool RenameNoReplace(const std::string&, const std::string&) override {
        ADD_FAILURE() << "the report renamed a file";
        return false;
    }
    int RemoveLeftoverTemporaries(const std::string&) override {
        ADD_FAILURE() << "the report removed leftover files";
        return 0;
    }
    bool Ghost = false;
};

class ReportToolTest : public ::testing::Test {
protected:
    ReportToolTest() : clock_(Local(2026, 12, 23, 10)) {
        dir_.Write("Alpha.velp",
                   EncodeSessions(std::vector<TSession>{{Local(2026, 12, 21, 9), Hours(2)},
                                                        {Local(2026, 12, 21, 23), Hours(2)},
                                                        {Local(2026, 12, 28, 10), Hours(1.5)}}));
        dir_.Write("Beta.velp",
                   EncodeSessions(std::vector<TSession>{{Local(2026, 12, 22, 14), Hours(0.5)}}));
    }

    int Run(std::vector<std::string> args) {
        out_.clear();
        err_.clear();
        const ReportToolContext context{fs_, clock_, FixedZone(3600), dir_.Path()};
        return RunReportTool(args, context, out_, err_);
    }

    TempDir dir_;
    ListsAGhost fs_;
    FakeClock clock_;
    std::string out_, err_;
};

TEST_F(ReportToolTest, RefusesBadOptionsWithStatusAndReason) {
    const struct {
        std::vector<std::string> Args;
        int Status;
        const char* Says;
    } cases[] = {
        {{"--bogus"}, kToolUsage, "unknown option '--bogus'"},
        {{"extra"}, kToolUsage, "unknown option 'extra'"},
        {{"--by"}, kToolUsage, "--by wants a value"},
        {{"--by", "year"}, kToolUsage, "--by wants day, week or month, not 'year'"},
        {{"--format", "json"}, kToolUsage, "--format wants text, csv or ics, not 'json'"},
        {{"--from", "2026-02-30"}, kToolUsage, "--from wants a date as yyyy-mm-dd"},
        {{"--to", "yesterday"}, kToolUsage, "--to wants a date as yyyy-mm-dd"},
        {{"--from", "2026-12-22", "--to", "2026-12-21"}, kToolUsage, "--from lies after --to"},
        {{"--sessions=yes"}, kToolUsage, "--sessions takes no value"},
        {{"--dir", ""}, kToolUsage, "--dir wants a folder"},
        {{"--project", "Gamma"}, kToolNoProject, "no project 'Gamma' in "},
        {{"--project", "alpha"}, kToolNoProject, "no project 'alpha' in "},
        {{"--dir", "/nonexistent/folder"},
         kToolUnreadable,
         "cannot read the folder /nonexistent/folder/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        EXPECT_EQ(Run(c.Args), c.Status);
        EXPECT_NE(err_.find(std::string("veltrum-report: ") + c.Says), std::string::npos) << err_;
        EXPECT_TRUE(out_.empty());
    }
}

TEST_F(ReportToolTest, AFileThatCannotBeReadNamesItsPath) {
    fs_.Ghost = true;
    EXPECT_EQ(Run({}), kToolUnreadable);
    EXPECT_EQ(err_, "veltrum-report: Cannot open file " + dir_.File("Ghost.velp") +
                        "\nveltrum-report: " + dir_.File("Ghost.velp") +
                        ": No such file or folder\n");
    EXPECT_TRUE(out_.empty());
    // Another project alone still reports.
    EXPECT_EQ(Run({"--project", "Beta"}), kToolOk);
}

TEST_F(ReportToolTest, HelpNamesEveryOption) {
    EXPECT_EQ(Run({"--help"}), kToolOk);
    for (const char* option :
         {"--dir", "--project", "--from", "--to", "--by", "--format", "--sessions"}) {
        EXPECT_NE(out_.find(option), std::string::npos) << option;
    }
    EXPECT_TRUE(err_.empty());
}

TEST_F(ReportToolTest, TextTotalsPerDay) {
    ASSERT_EQ(Run({"--from", "2026-12-21", "--to", "2026-12-22"}), kToolOk) << err_;
    EXPECT_EQ(out_,
              "2026-12-21  3h 0m 0s\n"
              "    3h 0m 0s  Alpha\n"
              "2026-12-22  1h 30m 0s\n"
              "    1h 0m 0s  Alpha\n"
              "    0h 30m 0s  Beta\n"
              "\n"
              "Total 4h 0m 0s  Alpha\n"
              "Total 0h 30m 0s  Beta\n"
              "Total 4h 30m 0s\n");
}

TEST_F(ReportToolTest, OneEndOfTheRangeTakesTheOtherFromTheSessions) {
    ASSERT_EQ(
        Run({"--project", "Alpha", "--by", "week", "--from", "2026-12-22", "--format", "csv"}),
        kToolOk);
    EXPECT_EQ(out_,
              "Period,First day,Last day,Project,Seconds,Length\r\n"
              "2026-W52,2026-12-22,2026-12-27,Alpha,3600,1h 0m 0s\r\n"
              "2026-W53,2026-12-28,2026-12-28,Alpha,5400,1h 30m 0s\r\n");
    ASSERT_EQ(Run({"--project", "Alpha", "--by", "month", "--to", "2026-12-21", "--format", "csv"}),
              kToolOk);
    EXPECT_EQ(out_,
              "Period,First day,Last day,Project,Seconds,Length\r\n"
              "2026-12,2026-12-21,2026-12-21,Alpha,10800,3h 0m 0s\r\n");
}

TEST_F(ReportToolTest, SessionsAsCsvAndCalendar) {
    ASSERT_EQ(Run({"--sessions", "--format=csv", "--from=2026-12-22", "--to=2026-12-22"}), kToolOk);
    EXPECT_EQ(out_,
              "Project,Begin,End,Seconds,Length\r\n"
              "Alpha,2026-12-21T23:00:00,2026-12-22T01:00:00,7200,2h 0m 0s\r\n"
              "Beta,2026-12-22T14:00:00,2026-12-22T14:30:00,1800,0h 30m 0s\r\n");
    ASSERT_EQ(Run({"--format", "ics", "--project", "Beta"}), kToolOk);
    // One hour east of UTC; the stamp is the fake clock's now.
    EXPECT_NE(out_.find("DTSTART:20261222T130000Z\r\nDTEND:20261222T133000Z\r\nSUMMARY:Beta\r\n"),
              std::string::npos)
        << out_;
    EXPECT_NE(out_.find("DTSTAMP:20261223T090000Z\r\n"), std::string::npos);
    ASSERT_EQ(Run({"--sessions", "--project", "Beta"}), kToolOk);
    EXPECT_EQ(out_, "2026-12-22T14:00:00  2026-12-22T14:30:00  0h 30m 0s  Beta\n");
}

TEST_F(ReportToolTest, DamagedSessionsAreCountedOnStandardError) {
    dir_.Write("Gamma.velp",
               EncodeSessions(std::vector<TSession>{{-1.0, 0.5}, {Local(2026, 12, 21, 1), 0.5}}));
    ASSERT_EQ(Run({"--project", "Gamma"}), kToolOk);
    EXPECT_EQ(err_, "veltrum-report: 1 session(s) with a damaged begin or length left out\n");
    EXPECT_NE(out_.find("Total 12h 0m 0s  Gamma"), std::string::npos) << out_;
}

TEST_F(ReportToolTest, AnEmptyFolderReportsNothing) {
    TempDir empty;
    ASSERT_EQ(Run({"--dir", empty.Path()}), kToolOk);
    EXPECT_EQ(out_, "Total 0h 0m 0s\n");
    ASSERT_EQ(Run({"--dir", empty.Path(), "--format", "csv"}), kToolOk);
    EXPECT_EQ(out_, "Period,First day,Last day,Project,Seconds,Length\r\n");
}

}  // namespace
}  // namespace vel::test
