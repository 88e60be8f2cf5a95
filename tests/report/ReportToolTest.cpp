/*
 * Runs the report tool in the test process against a temporary folder of project files and checks
 * its exit status, output and error text. The fixture writes two known projects, fixes the clock
 * and the UTC offset, and hands them to RunReportTool together with a file system wrapper. The
 * wrappers change what the tool sees or record what it does: an extra listed file, a refused
 * listing, a count of listings. Checks that need a memory limit or another user run in a forked
 * child, which hands back only an exit code.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "core/NotesFile.h"

#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "platform/SystemReason.h"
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
        // The entry has no file behind it, so the listing succeeds and only the later read of
        // Ghost.velp fails.
        if (Ghost) entries.push_back({"Ghost.velp", true});
        return entries;
    }
    // From here on the overrides fail the test instead of passing the call on: a report must leave
    // the project folder as it found it. ADD_FAILURE does not stop the test, so each override must
    // still return or throw something the caller can take.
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
    // Off by default, so the other tests of the fixture see the folder as it is.
    bool Ghost = false;
};

// The real files, counting the listings of the folder.
class CountsListings final : public FileSystemWrapper {
public:
    CountsListings() : FileSystemWrapper(DefaultFileSystem()) {}
    std::vector<DirEntry> ListDirectory(const std::string& dir) override {
        // Counts before passing the call on, so a listing that throws is counted too.
        ++Listings;
        return FileSystemWrapper::ListDirectory(dir);
    }
    int Listings = 0;
};

// A folder whose listing the system refuses.
class RefusesListing final : public FileSystemWrapper {
public:
    RefusesListing() : FileSystemWrapper(DefaultFileSystem()) {}
    // Reports the refusal through the return value and the reason, which the tool is expected to
    // print after the folder's path. The text is fixed here, so the test does not depend on the
    // system's wording.
    bool ReadDirectory(const std::string&, std::vector<DirEntry>&, std::string& reason) override {
        reason = "Permission denied";
        return false;
    }
    // This form has no way to give a reason; the empty result keeps it from reaching the real
    // folder.
    std::vector<DirEntry> ListDirectory(const std::string&) override { return {}; }
};

// Runs the tool in a child process under a limit of address space (and as another user
// when asked), so a read that takes the memory of a whole huge file fails there
// rather than here. The child ends 0 when the status and the message are as expected.
int RunLimitedInChild(const std::function<bool()>& check, std::uint64_t addressSpace,
                      bool asNobody) {
    // The limit and the change of user cannot be taken back by an ordinary process, so they are
    // applied in a copy that ends right after the check. What the check writes to captured
    // variables stays in the child; only the exit code comes back.
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const rlimit limit{addressSpace, addressSpace};
        // A limit of 0 means that none is set. Exit code 2 tells a failed setup from a failed
        // check, which ends with 1.
        if (addressSpace != 0 && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
        // The group goes first: once the user is changed, the process no longer has the right to
        // change its group. Code 3 lets the caller skip the test where the change is not
        // permitted.
        if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        bool passed = false;
        // An exception must not leave the child's branch, or the copy would unwind into the test
        // runner and go on as a second one. It counts as a failed check, and _exit then ends the
        // child without running the exit handlers or flushing the buffers inherited from the
        // parent.
        try {
            passed = check();
        } catch (...) {
        }
        ::_exit(passed ? 0 : 1);
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended, so the call is repeated.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child killed by a signal has no exit code and gives -1, as a failed fork does; neither can
    // be mistaken for the 0 of a passed check.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test a fresh folder with the projects Alpha and Beta, at 10:00 local time on
// 2026-12-23, one hour east of UTC. Alpha's second session runs from 23:00 on the 21st to 01:00 on
// the 22nd, so it splits into one hour for each day. Its third lies in the following week, and all
// four sessions add up to 2 + 2 + 1.5 + 0.5 = 6 hours. The expected texts below rest on these
// numbers.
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

    // Clears both outputs, so a test can call it repeatedly and compare whole strings. The context
    // is built anew on each call and picks up the paper locale and PDF writer that the test has
    // set by then.
    int Run(std::vector<std::string> args) {
        out_.clear();
        err_.clear();
        const ReportToolContext context{fs_,         clock_,       FixedZone(3600),
                                        dir_.Path(), paperLocale_, writePdf_};
        return RunReportTool(args, context, out_, err_);
    }

    std::string paperLocale_;
    // Stands in for the PDF writer: it takes the sheet, the path, whether the paper is Letter, and
    // a string for the error. It stays empty unless a test sets it.
    std::function<bool(const Timesheet&, const std::string&, bool, std::string&)> writePdf_;

    TempDir dir_;
    ListsAGhost fs_;
    FakeClock clock_;
    std::string out_, err_;
};

// Each case gives the arguments, the expected status and the start of the message. The message is
// searched for, not compared whole, so text may follow it, such as the temporary folder's path
// after "no project 'Gamma' in ". The case 'alpha' shows that project names are matched with
// regard to case, since Alpha exists.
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
        {{"--format", "json"},
         kToolUsage,
         "--format wants text, csv, ics, html or pdf, not 'json'"},
        {{"--format", "pdf"}, kToolUsage, "--format pdf wants --output FILE"},
        {{"--output="}, kToolUsage, "--output wants a file"},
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
        // Names the failing case by its first argument, so each list of arguments must hold at
        // least one.
        SCOPED_TRACE(c.Args[0]);
        EXPECT_EQ(Run(c.Args), c.Status);
        EXPECT_NE(err_.find(std::string("veltrum-report: ") + c.Says), std::string::npos) << err_;
        EXPECT_TRUE(out_.empty());
    }
}

// One unreadable project fails the whole report: nothing goes to standard output, although Alpha
// and Beta could be read. A partial total would look like a complete one.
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

// The session over midnight is divided between the days: the 21st gets 2 h + 1 h = 3 h for Alpha,
// the 22nd gets the remaining 1 h plus Beta's 30 minutes. The session of the 28th lies outside the
// range and is missing from the totals.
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

// With only --from, the range ends on the day of the last session, so week 53 is cut to the 28th
// alone. Week 52 starts at the 22nd, not at its Monday, and holds just the hour after midnight,
// 3600 seconds. With only --to, the range begins at the first session, and the month shrinks to
// the 21st with 2 h + 1 h = 10800 seconds.
TEST_F(ReportToolTest, OneEndOfTheRangeTakesTheOtherFromTheSessions) {
    ASSERT_EQ(
        Run({"--project", "Alpha", "--by", "week", "--from", "2026-12-22", "--format", "csv"}),
        kToolOk);
    EXPECT_EQ(out_,
              "Period,First day,Last day,Project,Seconds,Seconds exact,Length\r\n"
              "2026-W52,2026-12-22,2026-12-27,Alpha,3600,3600.000,1h 0m 0s\r\n"
              "2026-W53,2026-12-28,2026-12-28,Alpha,5400,5400.000,1h 30m 0s\r\n");
    ASSERT_EQ(Run({"--project", "Alpha", "--by", "month", "--to", "2026-12-21", "--format", "csv"}),
              kToolOk);
    EXPECT_EQ(out_,
              "Period,First day,Last day,Project,Seconds,Seconds exact,Length\r\n"
              "2026-12,2026-12-21,2026-12-21,Alpha,10800,10800.000,3h 0m 0s\r\n");
}

// Unlike the totals, a list of sessions does not cut them at the range: Alpha's session began on
// the 21st but reaches into the 22nd, so it appears whole with 7200 seconds.
TEST_F(ReportToolTest, SessionsAsCsvAndCalendar) {
    ASSERT_EQ(Run({"--sessions", "--format=csv", "--from=2026-12-22", "--to=2026-12-22"}), kToolOk);
    EXPECT_EQ(out_,
              "Project,Begin,End,Seconds,Seconds exact,Length,Note\r\n"
              "Alpha,2026-12-21T23:00:00+01:00,2026-12-22T01:00:00+01:00,7200,7200.000,2h 0m "
              "0s,\r\n"
              "Beta,2026-12-22T14:00:00+01:00,2026-12-22T14:30:00+01:00,1800,1800.000,0h 30m "
              "0s,\r\n");
    ASSERT_EQ(Run({"--format", "ics", "--project", "Beta"}), kToolOk);
    // One hour east of UTC; the stamp is the fake clock's now.
    EXPECT_NE(out_.find("DTSTART:20261222T130000Z\r\nDTEND:20261222T133000Z\r\nSUMMARY:Beta\r\n"),
              std::string::npos)
        << out_;
    EXPECT_NE(out_.find("DTSTAMP:20261223T090000Z\r\n"), std::string::npos);
    ASSERT_EQ(Run({"--sessions", "--project", "Beta"}), kToolOk);
    EXPECT_EQ(out_, "2026-12-22T14:00:00  2026-12-22T14:30:00  0h 30m 0s  Beta\n");
}

// A damaged session does not fail the run: the status stays kToolOk and the count goes to standard
// error, which leaves the report itself clear of it. The begin of -1.0 is dropped; the other
// session lasts 0.5 of a day, hence 12 hours.
TEST_F(ReportToolTest, DamagedSessionsAreCountedOnStandardError) {
    dir_.Write("Gamma.velp",
               EncodeSessions(std::vector<TSession>{{-1.0, 0.5}, {Local(2026, 12, 21, 1), 0.5}}));
    ASSERT_EQ(Run({"--project", "Gamma"}), kToolOk);
    EXPECT_EQ(err_, "veltrum-report: 1 session(s) with a damaged begin or length left out\n");
    EXPECT_NE(out_.find("Total 12h 0m 0s  Gamma"), std::string::npos) << out_;
}

// No projects is a valid result, not an error: text still ends with a zero total, and CSV still
// has its header row.
TEST_F(ReportToolTest, AnEmptyFolderReportsNothing) {
    TempDir empty;
    ASSERT_EQ(Run({"--dir", empty.Path()}), kToolOk);
    EXPECT_EQ(out_, "Total 0h 0m 0s\n");
    ASSERT_EQ(Run({"--dir", empty.Path(), "--format", "csv"}), kToolOk);
    EXPECT_EQ(out_, "Period,First day,Last day,Project,Seconds,Seconds exact,Length\r\n");
}

TEST_F(ReportToolTest, NotesComeFromTheNotesFileBesideTheProject) {
    // A note finds its session by the bit pattern of the begin, not by a rounded time. This value
    // must therefore come from the same call as Beta's session in the fixture.
    const TDateTime begin = Local(2026, 12, 22, 14);
    dir_.Write("Beta.velnotes",
               EncodeNotes({{std::bit_cast<std::uint64_t>(begin), 0, "login form\nand tests"}}));
    ASSERT_EQ(Run({"--sessions", "--project", "Beta"}), kToolOk);
    EXPECT_EQ(out_,
              "2026-12-22T14:00:00  2026-12-22T14:30:00  0h 30m 0s  Beta\n"
              "    login form\n"
              "    and tests\n");
    ASSERT_EQ(Run({"--sessions", "--project", "Beta", "--format", "csv"}), kToolOk);
    // The line break inside the note is kept in CSV, which is why the field must be in quotes.
    EXPECT_NE(out_.find(",0h 30m 0s,\"login form\nand tests\"\r\n"), std::string::npos) << out_;
    // A damaged notes file: the report goes on without notes, and the file stays.
    dir_.Write("Beta.velnotes", "damaged");
    ASSERT_EQ(Run({"--sessions", "--project", "Beta"}), kToolOk);
    EXPECT_EQ(out_, "2026-12-22T14:00:00  2026-12-22T14:30:00  0h 30m 0s  Beta\n");
    EXPECT_EQ(dir_.Read("Beta.velnotes"), "damaged");
    EXPECT_NE(err_.find("the notes of project 'Beta' are left out: " + dir_.File("Beta.velnotes") +
                        " is damaged"),
              std::string::npos)
        << err_;
}

// Covers a refusal given by the wrapper and one by the real system. Both end with the same status
// and two lines on standard error: what failed, then the path with its reason.
TEST_F(ReportToolTest, AFolderThatCannotBeListedExitsWithItsReason) {
    RefusesListing refusing;
    const ReportToolContext context{refusing, clock_, FixedZone(3600), dir_.Path()};
    EXPECT_EQ(RunReportTool({}, context, out_, err_), kToolUnreadable);
    EXPECT_EQ(err_, "veltrum-report: cannot read the folder " + dir_.Path() +
                        "\nveltrum-report: " + dir_.Path() + ": Permission denied\n");
    EXPECT_TRUE(out_.empty());
    // A file where the folder should be.
    EXPECT_EQ(Run({"--dir", dir_.File("Alpha.velp")}), kToolUnreadable);
    // The tool adds a slash to a folder given without one, so the path in the message ends with
    // it.
    const std::string file = dir_.File("Alpha.velp") + "/";
    EXPECT_EQ(err_, "veltrum-report: cannot read the folder " + file + "\nveltrum-report: " + file +
                        ": " + SystemReason(ENOTDIR) + "\n");
}

// A folder without read permission, read by a user who has none: root reads any
// folder, so as root the tool runs as "nobody" in a child.
TEST_F(ReportToolTest, AFolderWithoutReadPermissionExitsFour) {
    TempDir outer;
    ::chmod(outer.Path().c_str(), 0755);
    // The inner folder is the one to lock, while the outer one is opened to others, so that the
    // user nobody can get as far as the locked folder and the refusal comes from there.
    const std::string locked = outer.File("locked");
    std::filesystem::create_directory(locked);
    // With a project inside, a tool that overlooked the refusal could not pass by reporting an
    // empty folder.
    std::ofstream(locked + "/Alpha.velp", std::ios::binary) << dir_.Read("Alpha.velp");
    ::chmod(locked.c_str(), 0300);
    // Mode 0300 leaves the owner write and search rights but no read right, which is enough to
    // refuse the listing to an ordinary user. Root is not held back by it, hence the change of
    // user.
    const bool root = ::geteuid() == 0;
    const int status = RunLimitedInChild(
        [&] {
            NativeFileSystem fs;
            const ReportToolContext context{fs, clock_, FixedZone(3600), dir_.Path()};
            std::string out, err;
            return RunReportTool({"--dir", locked}, context, out, err) == kToolUnreadable &&
                   out.empty() &&
                   err == "veltrum-report: cannot read the folder " + locked +
                              "/\nveltrum-report: " + locked + "/: " + kReasonAccessDenied + "\n";
        },
        0, root);
    ::chmod(locked.c_str(), 0700);
    // The rights are given back before this point because GTEST_SKIP returns from the test, and
    // the temporary folder could otherwise not be emptied.
    if (status == 3) GTEST_SKIP() << "cannot change to the user nobody";
    EXPECT_EQ(status, 0);
}

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's own reservations exceed any small limit of address space.
constexpr bool kCanLimitAddressSpace = false;
#else
// When false, the first check of the huge file runs with no limit and the second is skipped.
constexpr bool kCanLimitAddressSpace = true;
#endif

// Far larger than the program opens: refused by its size, before any memory is taken
// (under a limit of 1 GiB, a read of the whole would fail otherwise).
TEST_F(ReportToolTest, AProjectOfMoreRecordsThanTheProgramOpensIsRefused) {
    const std::string huge = dir_.File("Huge.velp");
    // resize_file works only on an existing file, so an empty one is made first.
    dir_.Write("Huge.velp", "");
    // Sparse: no disk block is used.
    std::filesystem::resize_file(huge, (kMaxProjectRecords + 1) * kRecordSize);
    // One record over the maximum must be refused on size alone. The expected text tells this from
    // running out of memory, which has a message of its own.
    const int status = RunLimitedInChild(
        [&] {
            NativeFileSystem fs;
            const ReportToolContext context{fs, clock_, FixedZone(3600), dir_.Path()};
            std::string out, err;
            return RunReportTool({"--project", "Huge"}, context, out, err) == kToolUnreadable &&
                   out.empty() &&
                   err == "veltrum-report: Stream read error\nveltrum-report: " + huge +
                              ": The file is larger than a project can hold (2147483647 "
                              "sessions)\n";
        },
        kCanLimitAddressSpace ? std::uint64_t{1} << 30 : 0, false);
    EXPECT_EQ(status, 0);
    // Skips only the rest: the refusal by size has been checked by now, while the next step cannot
    // work without the limit.
    if (!kCanLimitAddressSpace) GTEST_SKIP() << "no limit of address space under the sanitizer";
    // The largest the program opens is read (here, where memory is short, refused in
    // plain words).
    std::filesystem::resize_file(huge, std::uint64_t{1} << 31);
    // The file now has 2147483648 bytes against an address space of 1073741824, so it cannot be
    // held whole. The failed allocation must come out as a status and a message, not as a crash,
    // which would give -1 here.
    const int small = RunLimitedInChild(
        [&] {
            NativeFileSystem fs;
            const ReportToolContext context{fs, clock_, FixedZone(3600), dir_.Path()};
            std::string out, err;
            return RunReportTool({"--project", "Huge"}, context, out, err) == kToolUnreadable &&
                   err == "veltrum-report: not enough memory to read the projects of " +
                              dir_.Path() + "\n";
        },
        std::uint64_t{1} << 30, false);
    EXPECT_EQ(small, 0);
}

// However many projects, the folder is listed once: a file Name.VELP names its
// project without a listing of its own.
TEST_F(ReportToolTest, TheFolderIsListedOnceForAllProjects) {
    for (int i = 0; i < 50; ++i) {
        dir_.Write("P" + std::to_string(i) + ".VELP",
                   EncodeSessions(std::vector<TSession>{{Local(2026, 12, 21, 9), Hours(1)}}));
    }
    // Goes to RunReportTool directly, because Run would use the fixture's own wrapper, which does
    // not count.
    CountsListings counting;
    const ReportToolContext context{counting, clock_, FixedZone(3600), dir_.Path()};
    ASSERT_EQ(RunReportTool({"--format", "csv"}, context, out_, err_), kToolOk) << err_;
    EXPECT_EQ(counting.Listings, 1);
    EXPECT_NE(out_.find("2026-12-21,2026-12-21,2026-12-21,P49,3600,"), std::string::npos) << out_;
    counting.Listings = 0;
    ASSERT_EQ(RunReportTool({"--project", "P7"}, context, out_, err_), kToolOk) << err_;
    EXPECT_EQ(counting.Listings, 1);
    // The direct call does not clear out_, which still holds the CSV of the first run, so the
    // comparison also needs the tool to replace the text and not append to it. With a single
    // project, the day has no line per project below it.
    EXPECT_EQ(out_, "2026-12-21  1h 0m 0s\n\nTotal 1h 0m 0s  P7\n");
}

// Text goes to a terminal: a name's control characters are shown, never obeyed.
TEST_F(ReportToolTest, ControlCharactersOfNamesAreShownEscapedInText) {
    // Holds an escape character, a carriage return, a line feed and a backslash. The backslash is
    // doubled in the text, so that a name with a real backslash and one with an escaped character
    // cannot look alike.
    const std::string name = "Red\x1b[31m\r\nback\\slash";
    dir_.Write(name + ".velp",
               EncodeSessions(std::vector<TSession>{{Local(2026, 12, 21, 9), Hours(1)}}));
    ASSERT_EQ(Run({"--project", name}), kToolOk) << err_;
    EXPECT_EQ(out_, "2026-12-21  1h 0m 0s\n\nTotal 1h 0m 0s  Red\\x1b[31m\\r\\nback\\\\slash\n");
    ASSERT_EQ(Run({"--project", name, "--sessions"}), kToolOk) << err_;
    EXPECT_EQ(
        out_,
        "2026-12-21T09:00:00  2026-12-21T10:00:00  1h 0m 0s  Red\\x1b[31m\\r\\nback\\\\slash\n");
    // CSV keeps the bytes, quoted.
    ASSERT_EQ(Run({"--project", name, "--sessions", "--format", "csv"}), kToolOk) << err_;
    EXPECT_NE(out_.find("\"" + name + "\","), std::string::npos) << out_;
}

// Only the first session survives. The others have a length of 1e300 days, a negative length, a
// begin in 1899 and a length of 40000 days, more than a century; each counts once, which gives 4.
TEST_F(ReportToolTest, DamagedLengthsAndBeginsAreLeftOutAndCounted) {
    dir_.Write("Gamma.velp",
               EncodeSessions(std::vector<TSession>{{Local(2026, 12, 21, 9), Hours(1)},
                                                    {Local(2026, 12, 21, 10), 1e300},
                                                    {Local(2026, 12, 21, 11), -Hours(1)},
                                                    {Local(1899, 12, 31, 23), Hours(2)},
                                                    {Local(2026, 12, 21, 12), 40000}}));
    ASSERT_EQ(Run({"--project", "Gamma", "--sessions"}), kToolOk);
    EXPECT_EQ(out_, "2026-12-21T09:00:00  2026-12-21T10:00:00  1h 0m 0s  Gamma\n");
    EXPECT_EQ(err_, "veltrum-report: 4 session(s) with a damaged begin or length left out\n");
}

TEST_F(ReportToolTest, ATimesheetAsHtmlOrPdfTakesTheNameAndThePaperOfTheLocale) {
    // The name is read from the options file in the project folder. It stands in the second
    // section, so the reader has to get past the first.
    dir_.Write("options.ini", "[Away]\nAwayMinutes=5\n[Timesheet]\nName=Ada Example\n");
    ASSERT_EQ(Run({"--format", "html", "--from", "2026-12-21", "--to", "2026-12-22", "--output",
                   dir_.File("sheet.html")}),
              kToolOk)
        << err_;
    EXPECT_EQ(out_, "");
    const std::string html = dir_.Read("sheet.html");
    EXPECT_NE(html.find("<p class=\"person\">Ada Example</p>"), std::string::npos);
    EXPECT_NE(html.find("<h2>Alpha</h2>"), std::string::npos);
    // The range covers 4 h of Alpha and 0.5 h of Beta.
    EXPECT_NE(html.find("Grand total: 4h 30m 0s"), std::string::npos) << html;

    Timesheet written;
    std::string writtenTo;
    bool letter = false;
    // Copies what it is given, so the test can look at it after the run. The lambda refers to
    // local variables of this test, so it must not be called after they are gone; it is replaced
    // below before the test ends.
    writePdf_ = [&](const Timesheet& sheet, const std::string& path, bool onLetter, std::string&) {
        written = sheet;
        writtenTo = path;
        letter = onLetter;
        return true;
    };
    // The United States locale selects Letter paper, which the writer receives as its third
    // argument.
    paperLocale_ = "en_US.UTF-8";
    ASSERT_EQ(Run({"--format", "pdf", "--by", "week", "--output", "x.pdf"}), kToolOk) << err_;
    EXPECT_EQ(writtenTo, "x.pdf");
    EXPECT_TRUE(letter);
    EXPECT_EQ(written.Person, "Ada Example");
    ASSERT_EQ(written.Projects.size(), 2u);
    EXPECT_EQ(written.Projects[0].Periods[0].Label, "2026-W52 (2026-12-21 .. 2026-12-27)");
    // No range was given, so all sessions count, the one of the 28th included: 4.5 h + 1.5 h.
    EXPECT_EQ(written.GrandTotal, "6h 0m 0s");

    // A writer that fails supplies the reason itself; the tool only puts its own name in front and
    // ends with kToolUnreadable.
    writePdf_ = [](const Timesheet&, const std::string&, bool, std::string& error) {
        error = "Cannot create file x.pdf";
        return false;
    };
    EXPECT_EQ(Run({"--format", "pdf", "--output", "x.pdf"}), kToolUnreadable);
    EXPECT_EQ(err_, "veltrum-report: Cannot create file x.pdf\n");
}

}  // namespace
}  // namespace vel::test
