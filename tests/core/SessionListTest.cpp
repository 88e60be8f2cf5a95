#include "core/SessionList.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <limits>

#include <filesystem>
#include <functional>
#include <new>

#include "core/DurationText.h"
#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultInjectionFileSystem.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/InMemoryFileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/ui/dialogs/FailingAllocation.h"

namespace vel {
namespace {

using test::RecordBytes;

// Begins ascend, so inserting these in any order gives this same sequence. The lengths add up to
// 0.06.
const std::vector<TSession> kThree = {{45000.25, 0.01}, {45001.5, 0.02}, {45002.75, 0.03}};

std::vector<TDateTime> Begins(const SessionList& list) {
    std::vector<TDateTime> begins;
    for (const TSession& s : list.Sessions()) begins.push_back(s.SessionBegin);
    return begins;
}

class SessionListTest : public testing::Test {
protected:
    // The list is given the address of view_, which is declared before list_ and so is destroyed
    // after it.
    SessionListTest() { list_.SetView(&view_); }

    // Opens a project whose file holds these sessions.
    void Open(const std::string& name, const std::vector<TSession>& sessions) {
        dir_.Write(name + ".velp", RecordBytes(sessions));
        list_.LoadProject(name);
        // The load has just refreshed the view. Dropping those calls lets a test see just the
        // calls its own steps cause.
        view_.Calls.clear();
    }

    // Error is the type that must be caught. An exception of an unrelated type passes through and
    // fails the test in the framework, so the type is checked as well as the text.
    template <typename Error>
    void ExpectError(const std::function<void()>& action, const std::string& message) {
        try {
            action();
            ADD_FAILURE() << "no error, expected: " << message;
        } catch (const Error& e) {
            // what() is a C string: a name with NUL shows up to the NUL.
            EXPECT_EQ(std::string(e.what()), std::string(message.c_str()));
        }
    }

    // Declaration order matters: list_ is built from fs_, clock_ and the folder's path, so it
    // comes last and is destroyed first.
    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    test::FakeClock clock_;
    test::RecordingView view_;
    SessionList list_{fs_, clock_, dir_.Path()};
};

TEST_F(SessionListTest, LoadTakesTheFileInItsOwnOrderAndRefreshesTheView) {
    // Begins of 3, 1, 2 would come back as 1, 2, 3 if the load sorted them. Sorting would also
    // rewrite the user's file in another order at the next save.
    const std::vector<TSession> unordered = {{3, 1}, {1, 2}, {2, 3}};
    dir_.Write("Work.velp", RecordBytes(unordered));
    list_.LoadProject("Work");
    EXPECT_EQ(list_.CurrentProject(), "Work");
    EXPECT_EQ(list_.SessionCount(), 3);
    EXPECT_EQ(Begins(list_), (std::vector<TDateTime>{3, 1, 2}));
    EXPECT_EQ(view_.Calls,
              (std::vector<std::string>{"UpdateInfo", "UpdateButtons", "FillSessionGrid"}));
}

TEST_F(SessionListTest, FilesOfOddSizesLoadWholeRecordsAndSaveThemBack) {
    struct Case {
        std::size_t size;
        int count;
    };
    // The count is the size divided by 16, rounded down: 15 bytes hold no record, 40 hold two with
    // 8 bytes over, and 16 MiB hold 1 << 20.
    const std::vector<Case> cases = {{0, 0}, {15, 0}, {16, 1}, {40, 2}, {16 << 20, 1 << 20}};
    for (const Case& c : cases) {
        std::string bytes(c.size, '\0');
        // Neighbouring bytes differ, so a record read or written a few bytes off its place shows
        // up in the comparison.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
        dir_.Write("Odd.velp", bytes);
        list_.LoadProject("Odd");
        EXPECT_EQ(list_.SessionCount(), c.count) << c.size;
        list_.SaveProject();
        // The tail that is not a whole record is gone after a save: 40 / 16 * 16 is 32, so 8 bytes
        // are dropped.
        EXPECT_EQ(dir_.Read("Odd.velp"), bytes.substr(0, c.size / 16 * 16)) << c.size;
    }
}

TEST_F(SessionListTest, SaveWritesTheRecordsAndStampsLastSave) {
    Open("Work", {});
    // Loading does not count as saving, so the stamp is still 0 here.
    EXPECT_EQ(list_.LastSave(), 0);
    // Middle, first, last: the saved bytes match kThree only if each insert finds its place by
    // begin time.
    list_.InsertSession(kThree[1]);
    list_.InsertSession(kThree[0]);
    list_.InsertSession(kThree[2]);
    clock_.Set(46001.125);
    list_.SaveProject();
    EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(kThree));
    EXPECT_EQ(list_.LastSave(), 46001.125);
    // Two stamps are kept, one from the wall clock and one from the steady clock, and both must
    // come from the moment of the save.
    EXPECT_EQ(list_.LastSaveSteady(), clock_.Steady());
    EXPECT_TRUE(view_.Calls.empty());
}

TEST_F(SessionListTest, NoOpenProjectMeansNothingIsWritten) {
    Open("Work", kThree);
    list_.SaveProject();
    const TDateTime stamped = list_.LastSave();
    // The real save above counts too, so the later check compares with this number instead of
    // zero.
    const int writes = fs_.ReplaceCalls;

    // With the clock moved on, a save that wrote nothing but still stamped would leave a LastSave
    // different from the one kept above.
    clock_.AdvanceSeconds(5);
    // An empty name is not an error: it closes the project, empties the list and refreshes the
    // view just as a normal load does.
    list_.LoadProject("");
    EXPECT_EQ(list_.CurrentProject(), "");
    EXPECT_EQ(list_.SessionCount(), 0);
    EXPECT_EQ(view_.Calls,
              (std::vector<std::string>{"UpdateInfo", "UpdateButtons", "FillSessionGrid"}));
    list_.SaveProject();
    EXPECT_EQ(fs_.ReplaceCalls, writes);
    EXPECT_EQ(list_.LastSave(), stamped);
    // This is the path that an empty name plus the extension would make.
    EXPECT_FALSE(dir_.Exists(".velp"));
    EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(kThree));
}

TEST_F(SessionListTest, InsertFindsTheFirstBeginThatIsNotEarlier) {
    struct Case {
        std::vector<TDateTime> before;
        TDateTime begin;
        int index;
    };
    // The search must go from the front. In {1, 4, 2, 3} a begin of 3 stops at the 4, index 1,
    // while a binary search would step over it and end at index 3. A loaded file may be out of
    // order, so both kinds of list occur.
    const std::vector<Case> cases = {
        {{}, 5, 0},           {{1, 2, 3, 5, 5, 7}, 5, 3},  // equal begins: in front of all of them
        {{1, 2, 3}, 9, 3},                                 // later than all: the last place
        {{1, 2, 3}, 0, 0},    {{1, 2, 3}, 2.5, 2},
        {{5, 1, 3}, 2, 0},  // out of order: stops at the first not earlier
        {{1, 4, 2, 3}, 3, 1},
    };
    for (const Case& c : cases) {
        std::vector<TSession> sessions;
        for (TDateTime b : c.before) sessions.push_back({b, b / 10});
        Open("Insert", sessions);
        EXPECT_EQ(list_.InsertSession({c.begin, 0.5}), c.index) << c.begin;
        std::vector<TDateTime> expected = c.before;
        // The same insert on a plain vector gives the expected order, which also shows that no
        // other entry moved relative to its neighbours.
        expected.insert(expected.begin() + c.index, c.begin);
        EXPECT_EQ(Begins(list_), expected) << c.begin;
        EXPECT_EQ(list_.Sessions()[c.index].SessionLength, 0.5);
    }
}

TEST_F(SessionListTest, InsertWithEqualBeginsMovesTheOldOnesUp) {
    // Begins alone cannot tell equal sessions apart, so the lengths do: 0.9 must land in front of
    // 0.4 and 0.5, and those two must keep their order.
    const std::vector<TSession> sessions = {{1, 0.1}, {2, 0.2}, {3, 0.3}, {4, 0.4}, {4, 0.5}};
    Open("Work", sessions);
    EXPECT_EQ(list_.InsertSession({4, 0.9}), 3);
    list_.SaveProject();
    EXPECT_EQ(dir_.Read("Work.velp"),
              RecordBytes({{1, 0.1}, {2, 0.2}, {3, 0.3}, {4, 0.9}, {4, 0.4}, {4, 0.5}}));
}

TEST_F(SessionListTest, DeleteAndTotal) {
    Open("Work", kThree);
    EXPECT_DOUBLE_EQ(list_.ProjectTotal(), 0.06);
    list_.DeleteSession(1);
    EXPECT_EQ(Begins(list_), (std::vector<TDateTime>{45000.25, 45002.75}));
    EXPECT_DOUBLE_EQ(list_.ProjectTotal(), 0.04);
    // Indexes close up after a delete: index 1 was 45001.5 before and is 45002.75 now.
    list_.DeleteSession(1);
    list_.DeleteSession(0);
    // Compared exactly: taking every session out must leave no rounding remainder in the total.
    EXPECT_EQ(list_.ProjectTotal(), 0);
    list_.SaveProject();
    // An empty list with a project open is still saved, as a file of no bytes. That differs from
    // having no project, where nothing is written.
    EXPECT_EQ(dir_.Read("Work.velp"), "");
}

TEST_F(SessionListTest, ANonFiniteLengthCountsAsNoTimeAndStaysInTheFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One NaN would turn a plain sum into NaN, and so would inf plus -inf. Skipping the three
    // leaves 0.25 + 0.5 = 0.75 of a day, which is 18 hours.
    const std::vector<TSession> damaged = {{1, 0.25}, {2, nan}, {3, inf}, {4, -inf}, {5, 0.5}};
    Open("Work", damaged);
    EXPECT_EQ(list_.ProjectTotal(), 0.75);
    EXPECT_EQ(DurationToStr(list_.ProjectTotal()), "18h 0m 0s");
    // A tick-like change after them still adds up the same way.
    list_.SetSessionLength(4, 0.25);
    EXPECT_EQ(list_.ProjectTotal(), 0.5);
    // The length goes back to 0.5 so that the whole file can be compared with the start. Comparing
    // bytes also works for the NaN, which is not equal to itself as a number.
    list_.SetSessionLength(4, 0.5);
    list_.SaveProject();
    EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(damaged));
}

TEST_F(SessionListTest, TotalOfAMillionSessionsIsExact) {
    // A plain double sum of these gives 179999h 59m 59s.
    Open("Work", std::vector<TSession>(1'000'000, TSession{45000, 0.0075}));
    // 1,000,000 times 0.0075 is 7500 days, and 7500 * 24 is 180000 hours. An error just below that
    // would already show as one second less.
    EXPECT_EQ(DurationToStr(list_.ProjectTotal()), "180000h 0m 0s");
    // Large and small terms: the small ones are not lost beside the large (a plain
    // double sum is off by 1e-10 and 2e-8 here).
    Open("Mixed", {{1, 1e6}, {2, 1e-7}, {3, -1e6}, {4, 1e-7}});
    EXPECT_NEAR(list_.ProjectTotal(), 2e-7, 1e-20);
    Open("Damaged", {{1, 1e9}, {2, 1e-7}, {3, -1e9}, {4, 1e-7}});
    // Doubles near 1e9 lie about 1.2e-7 apart, wider than the 1e-7 being added, so the sum has to
    // carry the lost part separately until the large terms cancel.
    EXPECT_NEAR(list_.ProjectTotal(), 2e-7, 1e-20);
}

// A load leaves the sum until the total is first asked for: changes made before
// that count all the same.
TEST_F(SessionListTest, ChangesBeforeTheFirstTotalCount) {
    Open("Work", kThree);
    // No total has been asked for yet. The lengths go from 0.01, 0.02, 0.03 to 0.01, 0.02, 0.5,
    // 0.25, and the delete then takes the 0.01.
    list_.SetSessionLength(2, 0.5);
    list_.InsertSession({45003, 0.25});
    list_.DeleteSession(0);
    EXPECT_DOUBLE_EQ(list_.ProjectTotal(), 0.02 + 0.5 + 0.25);
}

// The total kept between ticks is always the one a fresh sum of the same list
// gives, whatever changed in between.
TEST_F(SessionListTest, TotalAfterEachChangeEqualsAFreshSum) {
    struct Step {
        const char* what;
        std::function<void(SessionList&)> change;
    };
    const std::vector<TSession> start = {{1, 0.1}, {2, 1e-9}, {3, 0.3},
                                         {4, 1e6}, {5, 0.7},  {6, 1.0 / 3}};
    const Step steps[] = {
        {"tick the last", [](SessionList& l) { l.SetSessionLength(5, 0.5); }},
        {"tick the last again", [](SessionList& l) { l.SetSessionLength(5, 0.51); }},
        {"tick one in the middle", [](SessionList& l) { l.SetSessionLength(2, 0.25); }},
        {"tick the first", [](SessionList& l) { l.SetSessionLength(0, 1e-3); }},
        {"tick the middle again", [](SessionList& l) { l.SetSessionLength(2, 0.125); }},
        {"insert in front of the ticked",
         [](SessionList& l) {
             l.InsertSession({1.5, 7});
         }},
        {"tick after the insert", [](SessionList& l) { l.SetSessionLength(3, 0.2); }},
        {"insert at the end",
         [](SessionList& l) {
             l.InsertSession({9, 2});
         }},
        {"delete in front", [](SessionList& l) { l.DeleteSession(0); }},
        {"delete the last", [](SessionList& l) { l.DeleteSession(l.SessionCount() - 1); }},
        {"tick the new last", [](SessionList& l) { l.SetSessionLength(5, 3); }},
        {"reload", [](SessionList& l) { l.LoadProject("Work"); }},
        {"tick after reload", [](SessionList& l) { l.SetSessionLength(5, 0.9); }},
        {"clear", [](SessionList& l) { l.Clear(); }},
    };
    Open("Work", start);
    EXPECT_DOUBLE_EQ(list_.ProjectTotal(), 0.1 + 1e-9 + 0.3 + 1e6 + 0.7 + 1.0 / 3);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const double before = list_.ProjectTotal();
        step.change(list_);
        const std::vector<TSession> now(list_.Sessions().begin(), list_.Sessions().end());
        dir_.Write("Fresh.velp", RecordBytes(now));
        SessionList fresh{fs_, clock_, dir_.Path()};
        fresh.LoadProject("Fresh");
        EXPECT_EQ(list_.ProjectTotal(), fresh.ProjectTotal());
        // Asked twice without a change, the same.
        EXPECT_EQ(list_.ProjectTotal(), fresh.ProjectTotal());
        if (!now.empty()) {
            EXPECT_NE(list_.ProjectTotal(), before);
        }
    }
}

// Every failed load leaves the earlier project as it was: list, name, LastSave,
// view, and the file a later save writes.
TEST_F(SessionListTest, FailedLoadKeepsTheEarlierProject) {
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::string name;
        std::string message;  // "" for "Cannot open file <path>"
    };
    const std::vector<Case> cases = {
        {"missing file", [] {}, "Missing", ""},
        {"folder", [this] { std::filesystem::create_directory(dir_.File("Folder.velp")); },
         "Folder", ""},
        {"link",
         [this] {
             // The link's target is a good project file, so the refusal comes from the link itself
             // and not from what it points to.
             dir_.Write("Real.velp", RecordBytes(kThree));
             std::filesystem::create_symlink(dir_.File("Real.velp"), dir_.File("Link.velp"));
         },
         "Link", ""},
        {"open refused",
         [this] {
             dir_.Write("Other.velp", RecordBytes(kThree));
             fs_.FailOpens = true;
         },
         "Other", ""},
        {"short read",
         [this] {
             dir_.Write("Other.velp", RecordBytes(kThree));
             // Here the open succeeds and the read fails, so the load must drop what it has begun
             // without touching the current list.
             fs_.FailReads = true;
         },
         "Other", "Stream read error"},
    };
    const std::vector<TSession> mine = {{44000, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open("Mine", mine);
        clock_.Set(46000.75);
        // Gives LastSave a known value other than 0, so that a failed load that reset it would be
        // noticed.
        list_.SaveProject();
        // Comes after Open and the save, because with opens or reads failing, loading "Mine" would
        // fail as well.
        c.arrange();
        const std::string message =
            c.message.empty() ? "Cannot open file " + dir_.File(c.name + ".velp") : c.message;
        ExpectError<Exception>([&] { list_.LoadProject(c.name); }, message);
        // Lifted before the next case calls Open again.
        fs_.FailOpens = fs_.FailReads = false;

        EXPECT_EQ(list_.CurrentProject(), "Mine");
        EXPECT_EQ(list_.SessionCount(), 1);
        EXPECT_EQ(list_.LastSave(), 46000.75);
        EXPECT_TRUE(view_.Calls.empty());

        // Adding and saving shows more than the getters can: the list still accepts changes and
        // still knows which file they belong to.
        list_.InsertSession({44001, 0.25});
        list_.SaveProject();
        EXPECT_EQ(dir_.Read("Mine.velp"), RecordBytes({{44000, 0.5}, {44001, 0.25}}));
        EXPECT_FALSE(dir_.Exists("Missing.velp"));
        for (const char* other : {"Other.velp", "Real.velp"}) {
            // The folder is shared by all cases. The early ones run before these files exist,
            // while the later ones also check files left by earlier cases.
            if (dir_.Exists(other)) {
                EXPECT_EQ(dir_.Read(other), RecordBytes(kThree)) << other;
            }
        }
    }
}

TEST_F(SessionListTest, FailedSaveKeepsTheFileTheListAndLastSave) {
    struct Case {
        std::string what;
        long long writeBudget;
        bool failCreates;
        std::string message;
    };
    // A budget of -1 means no limit. The save that must fail holds three records, 48 bytes, so a
    // budget of 40 stops inside the third.
    const std::vector<Case> cases = {
        {"create refused", -1, true, "Cannot create file " + dir_.File("Work.velp")},
        {"disk full at once", 0, false, "Stream write error"},
        {"disk full part-way", 40, false, "Stream write error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open("Work", kThree);
        clock_.Set(46000.5);
        list_.SaveProject();
        const SteadyTime savedAt = clock_.Steady();
        list_.InsertSession({45003, 0.04});
        list_.DeleteSession(0);

        fs_.WriteBudget = c.writeBudget;
        fs_.FailCreates = c.failCreates;
        // Moves both clocks away from the good save, so a failed save that stamped anyway would
        // not match 46000.5 or savedAt.
        clock_.AdvanceSeconds(30);
        ExpectError<Exception>([&] { list_.SaveProject(); }, c.message);
        // Part of the new content may have been written by now, yet the project file must still
        // hold the earlier records in full.
        EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(kThree));
        EXPECT_EQ(list_.LastSave(), 46000.5);
        EXPECT_EQ(list_.LastSaveSteady(), savedAt);
        // The edits stay in memory after the failure, so the user can free some space and save
        // again, as the next lines do.
        EXPECT_EQ(Begins(list_), (std::vector<TDateTime>{45001.5, 45002.75, 45003}));

        fs_.WriteBudget = -1;
        fs_.FailCreates = false;
        list_.SaveProject();
        EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes({kThree[1], kThree[2], {45003, 0.04}}));
        EXPECT_EQ(list_.LastSave(), clock_.Now());
        EXPECT_EQ(list_.LastSaveSteady(), clock_.Steady());
    }
}

TEST_F(SessionListTest, AFileLockedByAnotherProgramCannotBeOpenedOrReplaced) {
    Open("Work", kThree);
    list_.InsertSession({46000, 0.1});
    dir_.Write("Other.velp", RecordBytes({{1, 1}}));
    {
        // The lock lasts as long as this object, so each block ends its own lock before the next
        // part runs.
        test::ChildLock lockOther(dir_.File("Other.velp"));
        ExpectError<EFOpenError>([&] { list_.LoadProject("Other"); },
                                 "Cannot open file " + dir_.File("Other.velp"));
        EXPECT_EQ(list_.CurrentProject(), "Work");
        EXPECT_EQ(list_.SessionCount(), 4);
    }
    {
        test::ChildLock lockWork(dir_.File("Work.velp"));
        ExpectError<EFCreateError>([&] { list_.SaveProject(); },
                                   "Cannot create file " + dir_.File("Work.velp"));
        EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(kThree));
        // No save has succeeded in this test, so the stamp is still the 0 it had after loading.
        EXPECT_EQ(list_.LastSave(), 0);
    }
    list_.SaveProject();  // the lock has gone with the child
    EXPECT_EQ(list_.SessionCount(), 4);
    // Three loaded records and the inserted one: 4 * 16 bytes.
    EXPECT_EQ(dir_.Read("Work.velp").size(), 64u);
}

TEST_F(SessionListTest, ANameThatReachesOutsideTheFolderTouchesNothing) {
    // AppDir is a folder inside the temporary one, so "../x" would land beside it.
    std::filesystem::create_directory(dir_.File("app"));
    // A list of its own, rooted one folder deeper than the fixture's. It has no view set, and
    // loading works without one.
    SessionList list(fs_, clock_, dir_.File("app/"));
    dir_.Write("app/Work.velp", RecordBytes(kThree));
    list.LoadProject("Work");
    dir_.Write("outside.velp", RecordBytes({{7, 7}}));
    std::filesystem::create_directory(dir_.File("app/sub"));
    dir_.Write("app/sub/inner.velp", RecordBytes({{8, 8}}));

    // The first two names lead to real project files, so they are refused for where they point,
    // not because a file is missing. The explicit length 6 keeps the NUL and the x; without it the
    // string would end as plain "Work", which loads.
    const std::vector<std::string> names = {"../outside", "sub/inner", "/etc/hostname",
                                            std::string("Work\0x", 6)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ExpectError<EFOpenError>([&] { list.LoadProject(name); },
                                 "Cannot open file " + dir_.File("app/") + name + ".velp");
        EXPECT_EQ(list.CurrentProject(), "Work");
        EXPECT_EQ(list.SessionCount(), 3);
    }
    // Saving after the refusals must still go to app/Work.velp and leave the other two files
    // alone.
    list.SaveProject();
    EXPECT_EQ(dir_.Read("outside.velp"), RecordBytes({{7, 7}}));
    EXPECT_EQ(dir_.Read("app/sub/inner.velp"), RecordBytes({{8, 8}}));
    EXPECT_EQ(dir_.Read("app/Work.velp"), RecordBytes(kThree));
}

TEST_F(SessionListTest, AnUpperCaseExtensionIsOpenedAndSavedAsItIs) {
    dir_.Write("Name.VELP", RecordBytes(kThree));
    list_.LoadProject("Name");
    EXPECT_EQ(list_.CurrentProject(), "Name");
    EXPECT_EQ(list_.SessionCount(), 3);
    // One record less makes the saved file differ from the loaded one, so the comparison proves
    // that this very file was rewritten.
    list_.DeleteSession(2);
    list_.SaveProject();
    EXPECT_EQ(dir_.Read("Name.VELP"), RecordBytes({kThree[0], kThree[1]}));
    EXPECT_FALSE(dir_.Exists("Name.velp"));
}

TEST_F(SessionListTest, ClearDropsTheProjectWithoutWriting) {
    Open("Work", kThree);
    // Unlike loading an empty name, this leaves the view alone, so the caller has to refresh it.
    list_.Clear();
    EXPECT_EQ(list_.CurrentProject(), "");
    EXPECT_EQ(list_.SessionCount(), 0);
    list_.SaveProject();
    EXPECT_EQ(fs_.ReplaceCalls, 0);
    EXPECT_TRUE(view_.Calls.empty());
    EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(kThree));
}

// A saved project is on the disk whatever comes after: the power cut of the
// fault-injection file system finds the list as saved, and a save that failed finds
// the earlier content. The faulty file system stacks on top of it.
TEST(SessionListPowerCutTest, ASavedListSurvivesAndAFailedSaveLeavesTheEarlierOne) {
    test::TempDir dir;
    dir.Write("Work.velp", RecordBytes(kThree));
    test::FaultInjectionFileSystem disk(DefaultFileSystem());
    // The list talks to fs, which passes work on to disk, so one save can be made to run out of
    // space while disk tracks what has been synced.
    test::FaultyFileSystem fs(disk);
    test::FakeClock clock;
    SessionList list(fs, clock, dir.Path());
    list.LoadProject("Work");

    list.InsertSession({45003, 0.04});
    list.SaveProject();
    const std::string saved = RecordBytes({kThree[0], kThree[1], kThree[2], {45003, 0.04}});
    // Whatever was not synced is lost here. The save must therefore have synced its data before it
    // returned.
    disk.DropUnsyncedData();
    EXPECT_EQ(dir.Read("Work.velp"), saved);

    list.DeleteSession(0);
    // Two of the three records do not fit: 20 bytes end inside the second of the 48.
    fs.WriteBudget = 20;  // the disk fills part-way through the next save
    EXPECT_THROW(list.SaveProject(), EWriteError);
    disk.DropUnsyncedData();
    EXPECT_EQ(dir.Read("Work.velp"), saved);
    EXPECT_EQ(dir.Exists(".velp"), false);
}

// SessionCount is 32-bit: a file of more records than that is refused before any of
// it is read or room is made for it. Sparse files, so nothing is written to the disk;
// an allocation that large fails here at once rather than take the machine's memory.
TEST(SessionListRecordLimitTest, AFileOfMoreRecordsThanTheCountHoldsIsRefused) {
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        std::uint64_t size;
        bool refused;  // else the load goes on to make room for every record
    };
    const Case cases[] = {
        {"one record beyond the limit", (kLimit + 1) * kRecordSize, true},
        {"far beyond it", (kLimit + 1000) * kRecordSize + 5, true},
        {"exactly the limit, and a partial record", kLimit * kRecordSize + 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        dir.Write("Small.velp", RecordBytes(kThree));
        dir.WriteSparse("Huge.velp", c.size);
        test::FaultyFileSystem fs;
        test::FakeClock clock;
        SessionList list(fs, clock, dir.Path());
        list.LoadProject("Small");

        test::FailNextAllocationOfAtLeast(std::size_t{1} << 30);
        bool refused = false, roomAsked = false;
        try {
            list.LoadProject("Huge");
        } catch (const EReadError& e) {
            refused = true;
            EXPECT_EQ(std::string(e.what()), "Stream read error");
        } catch (const std::bad_alloc&) {
            roomAsked = true;
        }
        test::DisarmAllocationFailure();
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(roomAsked, !c.refused);
        EXPECT_EQ(list.CurrentProject(), "Small");
        EXPECT_EQ(list.SessionCount(), 3);
    }
}

// The loader the program uses, over the in-memory file system the fuzzer drives it
// through: whole records in, the rest dropped, and the same file written back.
TEST(SessionListInMemoryTest, LoadsWholeRecordsAndSavesThemToTheSameFile) {
    struct Case {
        const char* what;
        const char* file;  // its name in /app/
        std::size_t bytes;
        int records;
    };
    const Case cases[] = {
        {"empty", "Work.velp", 0, 0},
        {"a partial record", "Work.velp", 15, 0},
        {"one record", "Work.velp", 16, 1},
        {"two and a half", "Work.velp", 40, 2},
        {"extension in capitals", "Work.VELP", 48, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::InMemoryFileSystem fs;
        std::string bytes;
        for (std::size_t i = 0; i < c.bytes; ++i) bytes.push_back(static_cast<char>(i * 7 + 1));
        fs.Files[std::string("/app/") + c.file] = bytes;
        test::FakeClock clock;
        SessionList list(fs, clock, "/app/");
        list.LoadProject("Work");
        ASSERT_EQ(list.SessionCount(), c.records);
        EXPECT_EQ(
            RecordBytes(std::vector<TSession>(list.Sessions().begin(), list.Sessions().end())),
            bytes.substr(0, c.records * kRecordSize));
        list.SaveProject();
        ASSERT_EQ(fs.Files.size(), 1u);
        EXPECT_EQ(fs.Files.begin()->first, std::string("/app/") + c.file);
        EXPECT_EQ(fs.Files.begin()->second, bytes.substr(0, c.records * kRecordSize));
    }
}

}  // namespace
}  // namespace vel
