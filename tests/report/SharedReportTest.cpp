/*
 * Checks that sessions kept by several machines, each in its own folder inside a shared one, are
 * listed, loaded and reported together. The fixture writes a local and a shared folder for each
 * test, whose options file links the two. Tests then add or remove files and either call the
 * reader functions directly or drive the whole tool through Run, which leaves its output in out_
 * and err_ for the checks that follow. The last test uses no files: it builds a report with one
 * column per machine's copy of a project and folds those columns by name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/NotesFile.h"
#include "core/ProjectFile.h"
#include "report/Export.h"
#include "report/MachineMerge.h"
#include "report/ReportTool.h"
#include "report/SharedFolderReader.h"
#include "report/SharedReport.h"
#include "storage/Options.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

namespace vel::test {
namespace {

// All three ids are sixteen lowercase hex digits; the fixture also makes a folder whose name has
// another form, which must not count as a machine.
constexpr const char* kOwn = "00000000000000aa";
constexpr const char* kLaptop = "11111111111111bb";
constexpr const char* kDesk = "22222222222222cc";

std::string Records(std::vector<TSession> sessions) {
    return EncodeSessions(sessions);
}

// A local folder whose options name a shared folder holding this machine's own copy and
// two other machines' folders, with what sync engines leave behind.
class SharedReportTest : public ::testing::Test {
protected:
    // The clock stands after every session that should count: the latest, on the desk, runs from
    // 07:00 to 08:00 on this day.
    SharedReportTest() : clock_(Local(2026, 12, 23, 10)) {
        TOptions options;
        options.SharedFolder = shared_.Path();
        options.MachineId = kOwn;
        options.MachineLabel = "office";
        // The tool and LoadSharedFolderProjects are given only the local path, so this options
        // file is their one way to the shared folder.
        OptionsStore(DefaultFileSystem(), local_.Path()).WriteOptions(options);
        local_.Write("Alpha.velp", Records({{Local(2026, 12, 21, 9), Hours(2)}}));

        for (const char* id : {kOwn, kLaptop, kDesk, "not-a-machine"}) {
            std::filesystem::create_directory(shared_.File(id));
        }
        // Syncthing's marker folder, which is no machine's either.
        std::filesystem::create_directory(shared_.File(".stfolder"));
        // Our own copy: never read as another machine's.
        shared_.Write(std::string(kOwn) + "/Alpha.velp", local_.Read("Alpha.velp"));
        shared_.Write(std::string(kOwn) + "/machine.ini", "[Machine]\nFormat=1\nLabel=office\n");

        shared_.Write(std::string(kLaptop) + "/machine.ini",
                      "[Machine]\nFormat=1\nLabel=laptop\nVersion=1.0\n");
        shared_.Write(std::string(kLaptop) + "/Alpha.velp",
                      Records({{Local(2026, 12, 21, 9), Hours(1)},  // the same begin as ours
                               {Local(2026, 12, 22, 20), Hours(0.5)}}));
        shared_.Write(std::string(kLaptop) + "/Beta.velp",
                      Records({{Local(2026, 12, 22, 8), Hours(3)}}));
        // Syncthing's name for a file still in transfer: it contains ".velp" but does not end in
        // it.
        shared_.Write(std::string(kLaptop) + "/.syncthing.Beta.velp.tmp", std::string(16, 'x'));
        // This one does end in .velp, so the extension alone cannot rule it out. Its session has
        // Beta's begin but lasts 9 hours, so counting it would show as an end at 17:00 instead of
        // 11:00.
        shared_.Write(std::string(kLaptop) + "/Beta.sync-conflict-20261222-080000-ABCDEFG.velp",
                      Records({{Local(2026, 12, 22, 8), Hours(9)}}));
        shared_.Write(std::string(kLaptop) + "/.vel-a1b2c3", std::string(16, 'y'));

        // A machine without a description yet, and a half-written file.
        shared_.Write(std::string(kDesk) + "/Alpha.velp",
                      Records({{Local(2026, 12, 23, 7), Hours(1)}}));
        // Gamma has a valid name but unreadable content: the listing shows it, while loading it
        // yields a message.
        shared_.Write(std::string(kDesk) + "/Gamma.velp", std::string(20, 'z'));
        // If this folder were read, its 50 hours would raise Alpha's total from 4h 30m to 54h 30m.
        shared_.Write("not-a-machine/Alpha.velp", Records({{Local(2026, 12, 23, 7), Hours(50)}}));
    }

    // Runs the report tool on the local folder and returns its exit code. Both texts are cleared
    // first, so a check cannot match something left by an earlier Run in the same test.
    int Run(std::vector<std::string> args) {
        out_.clear();
        err_.clear();
        const ReportToolContext context{DefaultFileSystem(), clock_, FixedZone(3600),
                                        local_.Path()};
        return RunReportTool(args, context, out_, err_);
    }

    TempDir local_, shared_;
    FakeClock clock_;
    std::string out_, err_;
};

TEST_F(SharedReportTest, ListsTheOtherMachinesAndOnlyTheirProjects) {
    // Passing kOwn keeps this machine's copy out of the result. Of the five folders in the shared
    // one, two remain.
    const SharedFolderListing listing =
        ListOtherMachines(DefaultFileSystem(), shared_.Path(), kOwn);
    // Digits sort before letters, so the desk's id comes ahead of "laptop".
    ASSERT_EQ(listing.Machines.size(), 2u);
    // By label; the one without a description goes by its id.
    EXPECT_EQ(listing.Machines[0].Label, kDesk);
    EXPECT_EQ(listing.Machines[0].Projects, (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_EQ(listing.Machines[1].Label, "laptop");
    // Beta stands here once: neither the temporary file nor the conflict copy adds a name.
    EXPECT_EQ(listing.Machines[1].Projects, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_TRUE(listing.Messages.empty());
}

TEST_F(SharedReportTest, AMachineOfALaterFormatIsLeftOutWithAMessage) {
    // The fixture gives the desk no machine.ini, and that alone does not exclude it; the higher
    // Format does.
    shared_.Write(std::string(kDesk) + "/machine.ini", "[Machine]\nFormat=2\n");
    const SharedFolderListing listing =
        ListOtherMachines(DefaultFileSystem(), shared_.Path(), kOwn);
    ASSERT_EQ(listing.Machines.size(), 1u);
    EXPECT_EQ(listing.Machines[0].Id, kLaptop);
    ASSERT_EQ(listing.Messages.size(), 1u);
    // The file written above has no label, so the message has to name the machine by its id.
    EXPECT_NE(listing.Messages[0].find(kDesk), std::string::npos) << listing.Messages[0];
}

TEST_F(SharedReportTest, EverySessionOfEveryMachineCountsOnceAndHalfWrittenFilesNot) {
    // An unreadable file on another machine costs a message, not the run: the exit code stays
    // kToolOk.
    EXPECT_EQ(Run({"--format", "csv"}), kToolOk);
    // Alpha: 2 h here + 1.5 h on the laptop + 1 h on the desk; Beta: 3 h on the laptop.
    const SharedFolderProjects shared =
        LoadSharedFolderProjects(DefaultFileSystem(), local_.Path());
    ASSERT_TRUE(shared.Active);
    EXPECT_EQ(shared.Local.Label, "office");
    // Three is the number of readable copies on the other machines: Alpha and Beta on the laptop,
    // Alpha on the desk.
    EXPECT_EQ(shared.Projects.size(), 3u);
    ASSERT_EQ(shared.Messages.size(), 1u);
    EXPECT_NE(shared.Messages[0].find("Gamma.velp"), std::string::npos) << shared.Messages[0];
    // err_ still holds the text of the Run above, since the load in between returns its messages
    // in its own result.
    EXPECT_NE(err_.find("Gamma.velp"), std::string::npos) << err_;

    EXPECT_EQ(Run({"--by", "month"}), kToolOk);
    // The laptop's session of the 21st begins exactly when ours does. Dropping it as a duplicate
    // would give 3h 30m here.
    EXPECT_NE(out_.find("Total 4h 30m 0s  Alpha"), std::string::npos) << out_;
    EXPECT_NE(out_.find("Total 3h 0m 0s  Beta"), std::string::npos) << out_;
    // The line break right after the figure marks the grand total, 4.5 h + 3 h; a project's total
    // is followed by its name.
    EXPECT_NE(out_.find("Total 7h 30m 0s\n"), std::string::npos) << out_;
}

TEST_F(SharedReportTest, TheSessionsNameTheirMachine) {
    EXPECT_EQ(Run({"--sessions", "--format", "csv"}), kToolOk);
    // CSV lines end in a carriage return and a line feed. Cutting at the line feed leaves the
    // carriage return in the compared text.
    EXPECT_EQ(out_.substr(0, out_.find('\n')),
              "Project,Machine,Begin,End,Seconds,Seconds exact,Length,Note\r");
    EXPECT_NE(out_.find("Alpha,office,2026-12-21T09:00:00"), std::string::npos) << out_;
    EXPECT_NE(out_.find("Alpha,laptop,2026-12-21T09:00:00"), std::string::npos) << out_;
    EXPECT_NE(out_.find(std::string("Alpha,") + kDesk + ",2026-12-23T07:00:00"), std::string::npos)
        << out_;
    EXPECT_EQ(out_.find("Beta,laptop,2026-12-22T08:00:00,2026-12-22T17"), std::string::npos)
        << "a conflict copy was counted:\n"
        << out_;

    // The same project and begin on two machines: two events, two UIDs.
    EXPECT_EQ(Run({"--format", "ics", "--project", "Alpha"}), kToolOk);
    // The two calls differ only in the machine id, so it alone keeps the UIDs apart.
    const std::string uidOffice = SessionUid("Alpha", Local(2026, 12, 21, 9), 1, kOwn);
    const std::string uidLaptop = SessionUid("Alpha", Local(2026, 12, 21, 9), 1, kLaptop);
    EXPECT_NE(uidOffice, uidLaptop);
    EXPECT_NE(out_.find("UID:" + uidOffice), std::string::npos) << out_;
    EXPECT_NE(out_.find("UID:" + uidLaptop), std::string::npos) << out_;
}

TEST_F(SharedReportTest, AnotherMachinesNotesComeWithItsSessions) {
    const TDateTime begin = Local(2026, 12, 22, 8);
    // A note finds its session by the bit pattern of the begin. Copying the bytes keeps every bit,
    // where a conversion to an integer would lose the time of day; the value must equal the begin
    // the fixture gave Beta's session.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &begin, sizeof bits);
    shared_.Write(std::string(kLaptop) + "/Beta.velnotes",
                  EncodeNotes({NoteRecord{bits, 0, "fixed the login form"}}));
    EXPECT_EQ(Run({"--sessions", "--format", "csv", "--project", "Beta"}), kToolOk);
    // Note is the last column, hence the comma in front.
    EXPECT_NE(out_.find(",fixed the login form"), std::string::npos) << out_;
}

TEST_F(SharedReportTest, OneMachineOrOneProjectAcrossMachines) {
    // A machine can be chosen by its label, as here, or by its id, as in the next run.
    EXPECT_EQ(Run({"--machine", "laptop", "--by", "month"}), kToolOk);
    EXPECT_NE(out_.find("Total 1h 30m 0s  Alpha"), std::string::npos) << out_;
    // The laptop's 1.5 h of Alpha and 3 h of Beta. Alpha over all machines also comes to 4h 30m,
    // but that line would go on with the project's name.
    EXPECT_NE(out_.find("Total 4h 30m 0s\n"), std::string::npos) << out_;

    EXPECT_EQ(Run({"--machine", kOwn, "--by", "month"}), kToolOk);
    EXPECT_NE(out_.find("Total 2h 0m 0s  Alpha\n"), std::string::npos) << out_;
    EXPECT_EQ(out_.find("Beta"), std::string::npos) << out_;

    // Beta is only on the laptop: still a project of the report.
    EXPECT_EQ(Run({"--project", "Beta", "--by", "month"}), kToolOk);
    EXPECT_NE(out_.find("Total 3h 0m 0s  Beta\n"), std::string::npos) << out_;

    EXPECT_EQ(Run({"--machine", "tablet"}), kToolNoProject);
    EXPECT_NE(err_.find("no machine 'tablet' in the shared folder"), std::string::npos) << err_;
}

TEST_F(SharedReportTest, WithoutASharedFolderTheReportIsAsBefore) {
    // The shared folder and its files stay in place; only the option that points to them is gone.
    std::filesystem::remove(local_.File("options.ini"));
    EXPECT_EQ(Run({"--sessions", "--format", "csv"}), kToolOk);
    EXPECT_EQ(out_.substr(0, out_.find('\n')),
              "Project,Begin,End,Seconds,Seconds exact,Length,Note\r");
    EXPECT_EQ(out_.find("laptop"), std::string::npos);
    EXPECT_EQ(Run({"--format", "ics"}), kToolOk);
    // This UID is made without a machine id. Calendars match events by UID, so a changed one would
    // bring the same session in as a second event.
    EXPECT_NE(out_.find("UID:" + SessionUid("Alpha", Local(2026, 12, 21, 9))), std::string::npos)
        << out_;
    EXPECT_EQ(Run({"--machine", "laptop"}), kToolNoProject);
    EXPECT_NE(err_.find("no shared folder is set"), std::string::npos) << err_;
}

TEST(MachineMerge, FoldsColumnsByNameAndKeepsEverySession) {
    const std::vector<TSession> here{{Local(2026, 12, 21, 9), Hours(2)}};
    const std::vector<TSession> there{{Local(2026, 12, 21, 12), Hours(1)},
                                      {Local(2026, 12, 22, 12), Hours(1)}};
    const std::vector<TSession> other{{Local(2026, 12, 22, 9), Hours(4)}};
    const std::vector<ProjectSessions> projects{{"B", here}, {"A", other}, {"B", there}};
    // Parallel to projects: entry i names the machine that column i came from, so both lists must
    // keep the same order and length.
    const std::vector<MachineOfProject> machines{
        {"office", kOwn}, {"office", kOwn}, {"laptop", kLaptop}};
    ReportRequest request;
    request.WithSessions = true;
    Report report = BuildReport(projects, request, FixedZone(0));
    // Three columns, B, A and B, become two sorted by name, and every index into them has to
    // follow: A moves from 1 to 0, and the second B from 2 to 1.
    MergeProjectsByName(report, machines);
    EXPECT_EQ(report.Projects, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(report.ProjectTotals.size(), 2u);
    EXPECT_NEAR(report.ProjectTotals[0], Hours(4), kOneMillisecond);
    // B is 2 h from the office plus 1 h + 1 h from the laptop.
    EXPECT_NEAR(report.ProjectTotals[1], Hours(4), kOneMillisecond);
    EXPECT_NEAR(report.Total, Hours(8), kOneMillisecond);
    ASSERT_EQ(report.Groups.size(), 2u);
    // The 21st: 2 h from the office and 1 h from the laptop land in one cell.
    EXPECT_NEAR(report.Groups[0].PerProject[1], Hours(3), kOneMillisecond);
    EXPECT_NEAR(report.Groups[1].PerProject[0], Hours(4), kOneMillisecond);
    EXPECT_NEAR(report.Groups[1].PerProject[1], Hours(1), kOneMillisecond);
    ASSERT_EQ(report.Sessions.size(), 4u);
    // Project order comes before time: A's session begins on the 22nd, yet stands ahead of B's
    // from the 21st.
    EXPECT_EQ(report.Sessions[0].Project, 0);
    EXPECT_EQ(report.Sessions[1].Machine, "office");
    EXPECT_EQ(report.Sessions[2].Machine, "laptop");
    EXPECT_EQ(report.Sessions[3].MachineId, kLaptop);
    EXPECT_TRUE(report.WithMachines);
}

}  // namespace
}  // namespace vel::test
