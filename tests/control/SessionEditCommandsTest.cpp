// Adding, removing and editing sessions by hand over a real project file, asked
// through a scripted window: the list stays sorted, the file follows, and a failed
// save leaves the file's earlier content whole with the grid showing the list.
#include "control/SessionEditCommands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <utility>
#include <vector>

#include "core/ProjectFile.h"
#include "tests/control/CommandTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::ScriptedView;
using Calls = std::vector<std::string>;

// Times are in days: the two sessions begin two days and one day before the clock's time. Their
// lengths differ too, so a mixed-up row shows in a comparison.
constexpr TDateTime kNow = 46000.5;
constexpr TSession kFirst{kNow - 2, kOneHour};
constexpr TSession kSecond{kNow - 1, 2 * kOneHour};

// Sessions as begin and length, to compare and print.
using Rows = std::vector<std::pair<double, double>>;
// Pairs of doubles bring their own == and can be printed by the test library. The comparison is
// exact, so a begin or length that changed on its way through the file would fail a test.
Rows RowsOf(const std::vector<TSession>& sessions) {
    Rows rows;
    for (const TSession& s : sessions) rows.emplace_back(s.SessionBegin, s.SessionLength);
    return rows;
}

class SessionEditCommandsTest : public testing::Test {
protected:
    // Loading Alpha makes calls on the view; TakeCalls() drops them so that each test sees only
    // what its own commands caused.
    void SetUp() override {
        const TSession worked[] = {kFirst, kSecond};
        dir_.Write("Alpha.velp", EncodeSessions(worked));
        dir_.Write("Empty.velp", "");
        control_.SetHost(&host_);
        control_.SetView(&view_);
        control_.List().LoadProject("Alpha");
        view_.TakeCalls();
    }
    void Trigger(Command command) { control_.ActionOf(command)->trigger(); }
    // Reads the file from the disk each time, independently of the list in memory, so comparing it
    // with Listed() shows whether a change was saved.
    Rows Stored() const { return RowsOf(DecodeSessions(dir_.Read("Alpha.velp"))); }
    Rows Listed() const {
        const auto& sessions = control_.List().Sessions();
        return RowsOf({sessions.begin(), sessions.end()});
    }

    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    test::FakeClock clock_{kNow};
    test::GuardHost host_;
    ScriptedView view_;
    SessionControl control_{fs_, clock_, dir_.Path()};
    // Stands last because it is given control_ and view_, which have to exist before it and
    // outlive it.
    SessionEditCommands commands_{control_, view_};
};

TEST_F(SessionEditCommandsTest, AddPutsTheSessionInItsSortedPlaceAndSaves) {
    // A begin of kNow - 1.5 falls between kNow - 2 and kNow - 1, so appending the session at
    // either end would fail the test.
    const TSession between{kNow - 1.5, kOneMinute};
    view_.Sessions = {between};
    Trigger(Command::AddSession);
    EXPECT_EQ(Listed(), RowsOf({kFirst, between, kSecond}));
    EXPECT_EQ(Stored(), Listed());
    EXPECT_EQ(view_.TakeCalls(), (Calls{"new session", "grid", "info"}));

    // Cancel: nothing changes, nothing is written.
    const int saves = fs_.ReplaceCalls;
    // The one scripted session is used up, so this question ends in Cancel.
    Trigger(Command::AddSession);
    EXPECT_EQ(view_.TakeCalls(), (Calls{"new session"}));
    EXPECT_EQ(Listed().size(), 3u);
    // An unchanged count shows that the file was not replaced at all. Comparing contents would
    // miss a needless save of the same sessions.
    EXPECT_EQ(fs_.ReplaceCalls, saves);
    EXPECT_TRUE(host_.Errors.empty());
}

TEST_F(SessionEditCommandsTest, RemoveAsksOnlyForARowThatShowsASession) {
    // No row, a row past the sessions: nothing asked.
    for (int row : {-1, 2, 5}) {
        // Two sessions make rows 0 and 1 valid, so 2 is the first row past them.
        view_.Row = row;
        Trigger(Command::RemoveSession);
        EXPECT_TRUE(view_.TakeCalls().empty()) << row;
    }
    view_.Row = 0;
    view_.Answers = {false};
    Trigger(Command::RemoveSession);
    EXPECT_EQ(view_.TakeCalls(),
              (Calls{"confirm Are you sure you wish to remove selected session?"}));
    EXPECT_EQ(Stored().size(), 2u);

    view_.Answers = {true};
    Trigger(Command::RemoveSession);
    EXPECT_EQ(Listed(), RowsOf({kSecond}));
    EXPECT_EQ(Stored(), Listed());
}

TEST_F(SessionEditCommandsTest, AnEmptyProjectsBlankRowIsNoSession) {
    control_.List().LoadProject("Empty");
    view_.TakeCalls();
    // Row 0 is chosen in a project with no sessions, so the row alone does not prove that there is
    // one. The answers stand ready, and only the check against the list keeps the commands from
    // asking.
    view_.Row = 0;
    view_.Answers = {true};
    view_.Sessions = {kFirst};
    Trigger(Command::RemoveSession);
    Trigger(Command::EditSession);
    EXPECT_TRUE(view_.TakeCalls().empty());
}

TEST_F(SessionEditCommandsTest, EditShowsTheChosenSessionAndMovesTheEditedOne) {
    view_.Row = 1;
    // The session in row 1 gets a begin before kFirst, so it has to move to row 0 and kSecond has
    // to be gone, not kept beside it.
    const TSession earliest{kNow - 3, kOneMinute};
    view_.Sessions = {earliest};
    Trigger(Command::EditSession);
    // The dialog was given kSecond: std::to_string writes its begin, 45999.5, as 45999.500000.
    EXPECT_EQ(view_.TakeCalls(),
              (Calls{"edit session " + std::to_string(kSecond.SessionBegin), "grid", "info"}));
    EXPECT_EQ(Listed(), RowsOf({earliest, kFirst}));
    EXPECT_EQ(Stored(), Listed());
}

// Each command's save fails: the error is shown, the file keeps what it had, and the
// grid is refilled from the changed list so it never reads the wrong sessions.
TEST_F(SessionEditCommandsTest, AFailedSaveLeavesTheFileWholeAndTheGridShowingTheList) {
    struct Case {
        const char* Name;
        Command Which;
        // The list keeps the change although the save failed. For "edit", row 0 is kFirst, and its
        // replacement begins at kNow - 0.5, so it sorts behind kSecond.
        std::vector<TSession> ListAfter;
    };
    const TSession added{kNow - 0.5, kOneMinute};
    const Case cases[] = {
        {"add", Command::AddSession, {kFirst, kSecond, added}},
        {"remove", Command::RemoveSession, {kSecond}},
        {"edit", Command::EditSession, {kSecond, added}},
    };
    const std::string before = dir_.Read("Alpha.velp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Loading again drops the change the case before left in memory. As the file stayed whole,
        // each case starts from kFirst and kSecond.
        control_.List().LoadProject("Alpha");
        view_.TakeCalls();
        host_.Errors.clear();
        view_.Row = 0;
        view_.Sessions = {added};
        view_.Answers = {true};
        // A budget of 0 makes the save fail. It is set back to -1 right after the command, so
        // nothing else in the loop meets it.
        fs_.WriteBudget = 0;
        Trigger(c.Which);
        fs_.WriteBudget = -1;
        ASSERT_EQ(host_.Errors.size(), 1u);
        EXPECT_EQ(dir_.Read("Alpha.velp"), before);
        EXPECT_EQ(Listed(), RowsOf(c.ListAfter));
        const Calls calls = view_.TakeCalls();
        // back() on an empty vector is undefined, so this has to stop the test first.
        ASSERT_FALSE(calls.empty());
        // The earlier calls differ by command, so only the last is compared. It is "grid" and not
        // "info", which follows the grid when a save succeeds.
        EXPECT_EQ(calls.back(), "grid");
    }
}

TEST_F(SessionEditCommandsTest, ANoteIsSetOnTheSessionItWasAskedFor) {
    view_.Notes = {"first draft"};
    commands_.AskNote(1);
    EXPECT_EQ(view_.TakeCalls(), (Calls{"note ", "note changed 1"}));
    // Loading afresh and then reading the notes shows that the note reached the disk and not just
    // the list in memory.
    control_.List().LoadProject("Alpha");
    control_.List().ReadNotes();
    EXPECT_EQ(control_.List().Note(1), "first draft");

    // Shown with the note it has; Cancel keeps it.
    view_.TakeCalls();
    commands_.AskNote(1);
    // The question shows the stored note, and no "note changed" follows a Cancel.
    EXPECT_EQ(view_.TakeCalls(), (Calls{"note first draft"}));
    EXPECT_EQ(control_.List().Note(1), "first draft");

    // A session added before it while the dialog waits: row 1 is another session now.
    view_.Notes = {"lost"};
    // Runs while the question is open. The new session begins at kNow - 5, before all others, so
    // the session asked about moves from row 1 to row 2.
    view_.WhileAsking = [this] {
        control_.List().InsertSession({kNow - 5, kOneMinute});
        control_.List().SaveProject();
    };
    commands_.AskNote(1);
    // Row 1 now holds kFirst, which has no note. The typed text went neither there nor to the
    // session that moved.
    EXPECT_EQ(control_.List().Note(1), "");
    EXPECT_EQ(control_.List().Note(2), "first draft");

    // No such session: nothing asked.
    view_.TakeCalls();
    // Three sessions are listed by now, so 3 is the first index past them.
    commands_.AskNote(3);
    commands_.AskNote(-1);
    EXPECT_TRUE(view_.TakeCalls().empty());
}

TEST_F(SessionEditCommandsTest, NothingIsOfferedWithoutAProjectOrWhileASessionRuns) {
    const Command commands[] = {Command::AddSession, Command::RemoveSession, Command::EditSession};
    for (Command command : commands) EXPECT_TRUE(control_.ActionOf(command)->isEnabled());

    // Sets up a row, a session and an answer that would let each command succeed, then tries the
    // actions and the direct calls. The list is compared with its state on entry, because a
    // running session is itself a row in it.
    const auto expectNothing = [&](const char* when) {
        SCOPED_TRACE(when);
        const Rows listed = Listed();
        view_.TakeCalls();
        view_.Row = 0;
        view_.Sessions = {kFirst};
        view_.Answers = {true};
        for (Command command : commands) {
            EXPECT_FALSE(control_.ActionOf(command)->isEnabled());
            Trigger(command);
        }
        commands_.ButtonAddSessionClick();
        commands_.ButtonRemoveSessionClick();
        commands_.ButtonEditSessionClick();
        EXPECT_TRUE(view_.TakeCalls().empty());
        EXPECT_EQ(Listed(), listed);
    };
    control_.BeginEnd();
    expectNothing("counting");
    control_.PauseContinue();
    expectNothing("held");
    // The session is ended before the project is closed, so in the last check the missing project
    // is the only reason to refuse.
    control_.BeginEnd();
    control_.List().LoadProject("");
    expectNothing("no project open");
}

}  // namespace
}  // namespace vel
