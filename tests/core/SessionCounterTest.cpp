#include "core/SessionCounter.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::RecordBytes;

constexpr double kNear = 1e-9;  // days; about 0.1 ms

// A load redraws the grid as well; a command on its own does not. The order of the calls is part
// of what is checked.
const std::vector<std::string> kLoadRefresh = {"UpdateInfo", "UpdateButtons", "FillSessionGrid"};
const std::vector<std::string> kCommandRefresh = {"UpdateInfo", "UpdateButtons"};

class SessionCounterTest : public testing::Test {
protected:
    void SetUp() override { OpenWith({}); }

    // Tests call this again after SetUp, when the view is already attached and records the load,
    // so the calls are cleared last and a test sees just its own.
    void OpenWith(const std::vector<TSession>& sessions) {
        dir_.Write("Work.velp", RecordBytes(sessions));
        list_.LoadProject("Work");
        list_.SetView(&view_);
        counter_.SetView(&view_);
        view_.Calls.clear();
    }

    // The file once the autosave's write behind is done.
    std::vector<TSession> Stored() {
        list_.FinishBackgroundSave();
        return DecodeSessions(dir_.Read("Work.velp"));
    }
    double Length(int index) const { return list_.Sessions()[index].SessionLength; }
    double RunningLength() const { return Length(counter_.CurrentIndex()); }

    // Seconds of timer ticks: the time moves one second before each.
    void TickFor(int seconds) {
        // A Tick that throws leaves the loop and fails the test, so TickFor also checks that ticks
        // are quiet.
        for (int i = 0; i < seconds; ++i) {
            time_.AdvanceSeconds(1);
            counter_.Tick();
        }
    }

    // The call throws an Exception with this message.
    void ExpectThrows(const std::function<void()>& action, const std::string& message) {
        try {
            action();
            ADD_FAILURE() << "no error, expected: " << message;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }

    // The message to expect while FailCreates is set.
    std::string CreateError() const { return "Cannot create file " + dir_.File("Work.velp"); }

    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    test::FakeClock time_;
    test::RecordingView view_;
    test::RecordingTimer timer_;
    // The folder, file system, clock and timer are declared above because the list and the counter
    // are built from them.
    SessionList list_{fs_, time_, dir_.Path()};
    SessionCounter counter_{list_, time_, timer_};
};

TEST_F(SessionCounterTest, BeginThreeTicksEndStoresOneMoreSessionOfThreeSeconds) {
    const std::vector<TSession> earlier = {{45000, 0.01}, {45100, 0.02}};
    OpenWith(earlier);
    const TDateTime begin = time_.Now();

    counter_.Begin();
    EXPECT_TRUE(counter_.Counting());
    EXPECT_TRUE(timer_.On);
    EXPECT_EQ(counter_.CurrentIndex(), 2);
    EXPECT_EQ(list_.LastSave(), begin);
    // The new session is on disk with length 0 before the first tick.
    EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes({earlier[0], earlier[1], {begin, 0}}));
    EXPECT_EQ(view_.Calls, kCommandRefresh);

    view_.Calls.clear();
    TickFor(3);
    EXPECT_EQ(view_.Calls, (std::vector<std::string>{"UpdateInfo", "ShowTickedSession 2",
                                                     "UpdateInfo", "ShowTickedSession 2",
                                                     "UpdateInfo", "ShowTickedSession 2"}));
    const double length = RunningLength();
    EXPECT_NEAR(length, 3 * kOneSecond, kNear);

    view_.Calls.clear();
    time_.AdvanceSeconds(0.5);  // no final tick: the length stays that of the last one
    counter_.End();
    EXPECT_FALSE(counter_.Running());
    EXPECT_FALSE(timer_.On);
    EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes({earlier[0], earlier[1], {begin, length}}));
    EXPECT_EQ(list_.SessionCount(), 3);
    // End saves and then loads the project again, so the load's calls come before those of the
    // command.
    std::vector<std::string> expected = kLoadRefresh;
    expected.insert(expected.end(), kCommandRefresh.begin(), kCommandRefresh.end());
    EXPECT_EQ(view_.Calls, expected);
}

TEST_F(SessionCounterTest, TheLengthNowComesFromTheClockNotTheLastTick) {
    EXPECT_EQ(counter_.LengthNow(), 0);
    counter_.Begin();
    TickFor(10);
    time_.AdvanceSeconds(45);  // hidden: no tick was due
    EXPECT_NEAR(counter_.LengthNow(), 55 * kOneSecond, kNear);
    EXPECT_NEAR(RunningLength(), 10 * kOneSecond, kNear) << "nothing changed by asking";
    counter_.Pause();
    time_.AdvanceSeconds(300);
    EXPECT_NEAR(counter_.LengthNow(), 55 * kOneSecond, kNear) << "held time does not count";
    counter_.End();
    EXPECT_EQ(counter_.LengthNow(), 0);
}

TEST_F(SessionCounterTest, HeldTimeIsNotCounted) {
    counter_.Begin();
    TickFor(9);
    time_.AdvanceSeconds(1);
    counter_.Pause();  // its tick brings the length to 10 s
    EXPECT_TRUE(counter_.Paused());
    EXPECT_FALSE(timer_.On);
    EXPECT_NEAR(counter_.LengthBeforeSegment(), 10 * kOneSecond, kNear);
    EXPECT_NEAR(Stored()[0].SessionLength, 10 * kOneSecond, kNear);

    time_.AdvanceSeconds(300);
    counter_.Continue();
    EXPECT_TRUE(counter_.Counting());
    EXPECT_TRUE(timer_.On);
    // Continue starts a new segment at the present time; the length so far is kept apart in
    // LengthBeforeSegment. That way the 300 s held drop out: 10 + 20 = 30 s.
    EXPECT_EQ(counter_.SegmentStart(), time_.Now());
    TickFor(20);
    counter_.End();
    EXPECT_NEAR(Stored()[0].SessionLength, 30 * kOneSecond, kNear);
}

TEST_F(SessionCounterTest, EndWhileHeldStoresTheLengthAtThePause) {
    counter_.Begin();
    TickFor(4);
    time_.AdvanceSeconds(1);
    counter_.Pause();
    const double atPause = RunningLength();
    time_.AdvanceSeconds(600);
    // Ending must not tick once more, or the 600 s held would be added to the 5 s counted before
    // the pause.
    counter_.End();
    EXPECT_FALSE(counter_.Running());
    EXPECT_TRUE(counter_.Paused());  // left as it was; the next Begin clears it
    EXPECT_EQ(Stored()[0].SessionLength, atPause);

    counter_.Begin();
    EXPECT_FALSE(counter_.Paused());
    EXPECT_EQ(counter_.LengthBeforeSegment(), 0);
}

TEST_F(SessionCounterTest, TicksSaveOnlyAfterMoreThanAMinute) {
    counter_.Begin();
    const int writes = fs_.ReplaceCalls;
    TickFor(59);
    EXPECT_EQ(fs_.ReplaceCalls, writes);
    EXPECT_EQ(Stored()[0].SessionLength, 0);
    // 59 + 1.5 = 60.5 s since Begin's save is past the minute. The 59 ticks that follow are
    // measured from this new save and stay below it.
    time_.AdvanceSeconds(1.5);
    counter_.Tick();
    EXPECT_EQ(fs_.ReplaceCalls, writes + 1);
    EXPECT_EQ(list_.LastSave(), time_.Now());
    EXPECT_NEAR(Stored()[0].SessionLength, 60.5 * kOneSecond, kNear);
    TickFor(59);  // the next minute counts from this save
    EXPECT_EQ(fs_.ReplaceCalls, writes + 1);
}

TEST_F(SessionCounterTest, ExactlyOneMinuteDoesNotSave) {
    counter_.Begin();
    const int writes = fs_.ReplaceCalls;
    const SteadyTime begun = time_.Steady();
    // The steady time is set directly to hit the limit exactly; one unit of SteadyTime more is the
    // least that must save.
    time_.SetSteady(begun + kAutosaveInterval);
    counter_.Tick();
    EXPECT_EQ(fs_.ReplaceCalls, writes);
    time_.SetSteady(begun + kAutosaveInterval + SteadyTime(1));
    counter_.Tick();
    EXPECT_EQ(fs_.ReplaceCalls, writes + 1);
    EXPECT_EQ(list_.LastSaveSteady(), time_.Steady());
}

TEST_F(SessionCounterTest, FirstTickAfterALongPauseSaves) {
    counter_.Begin();
    TickFor(5);
    counter_.Pause();
    const int writes = fs_.ReplaceCalls;
    // The pause saved at 5 s, and time held counts towards the autosave though not towards the
    // length. The first tick comes 62 s after that save and stores 6 s.
    time_.AdvanceSeconds(61);
    counter_.Continue();
    EXPECT_EQ(fs_.ReplaceCalls, writes);  // Continue itself writes nothing
    TickFor(1);
    EXPECT_EQ(fs_.ReplaceCalls, writes + 1);
    EXPECT_NEAR(Stored()[0].SessionLength, 6 * kOneSecond, kNear);
}

// Only real elapsed time moves a length or the autosave: setting the wall clock does
// not, a suspended machine's sleep does (the steady clock counts it).
TEST_F(SessionCounterTest, LengthAndAutosaveFollowElapsedTimeNotTheWallClock) {
    struct Case {
        std::string what;
        double wallShift;  // seconds the wall clock is set by, at once
        double elapsed;    // seconds that really pass meanwhile (asleep or awake)
        bool savesAtOnce;  // the next tick is more than a minute past the last save
    };
    const std::vector<Case> cases = {
        {"set back an hour (a daylight-saving change)", -3600, 0, false},
        {"set back by a time sync, with a second gone", -90, 1, false},
        {"set forward two days", 2 * 86400, 0, false},
        {"suspended for two hours", 0, 7200, true},
        {"suspended for two hours, the clock set back an hour on waking", -3600, 7200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWith({});
        const TDateTime begin = time_.Now();
        counter_.Begin();
        TickFor(30);
        // Clock and file system run on from case to case, so writes are compared with the count at
        // this point.
        const int writes = fs_.ReplaceCalls;

        time_.ShiftWallSeconds(c.wallShift);
        time_.AdvanceSeconds(c.elapsed);
        counter_.Tick();
        const double counted = 30 + c.elapsed;
        EXPECT_NEAR(RunningLength(), counted * kOneSecond, kNear);
        EXPECT_EQ(fs_.ReplaceCalls, writes + (c.savesAtOnce ? 1 : 0));

        // Thirty-one more seconds are more than a minute since Begin's save: by then the
        // autosave has come whatever the wall clock says.
        TickFor(31);
        EXPECT_EQ(fs_.ReplaceCalls, writes + 1);
        if (c.savesAtOnce) {
            EXPECT_NEAR(Stored()[0].SessionLength, counted * kOneSecond, kNear);
        } else {
            EXPECT_GT(Stored()[0].SessionLength, 60 * kOneSecond);
        }
        counter_.End();
        const std::vector<TSession> stored = Stored();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].SessionBegin, begin);  // the begin stays the wall-clock date
        EXPECT_NEAR(stored[0].SessionLength, (counted + 31) * kOneSecond, kNear);

        // A session begun now is dated by the wall clock as it now reads.
        counter_.Begin();
        // With the clock set back an hour the new session begins before the one just stored and is
        // listed ahead of it, so its row is asked for rather than assumed to be last.
        EXPECT_EQ(list_.Sessions()[static_cast<std::size_t>(counter_.CurrentIndex())].SessionBegin,
                  time_.Now());
        counter_.End();
        dir_.Write("Work.velp", "");
    }
}

TEST_F(SessionCounterTest, AWallClockChangeWhileHeldChangesNothingCounted) {
    counter_.Begin();
    TickFor(9);
    time_.AdvanceSeconds(1);
    counter_.Pause();
    time_.ShiftWallSeconds(-86400);
    time_.AdvanceSeconds(120);
    counter_.Continue();
    // The segment's start is the wall-clock time as it now reads, a day earlier, yet the length is
    // 10 + 5 = 15 s.
    EXPECT_EQ(counter_.SegmentStart(), time_.Now());
    TickFor(5);
    EXPECT_NEAR(RunningLength(), 15 * kOneSecond, kNear);
}

TEST_F(SessionCounterTest, BeginBeforeALaterSessionTicksItsOwnRow) {
    const TDateTime now = time_.Now();
    // Sessions are kept in order of their begin, so the new one goes to row 1 and the 0.2 session
    // moves from row 1 to row 2. Ticks must follow the new row and leave its neighbour alone.
    OpenWith({{now - 1, 0.1}, {now + 1, 0.2}, {now + 2, 0.3}});
    counter_.Begin();
    EXPECT_EQ(counter_.CurrentIndex(), 1);
    view_.Calls.clear();
    TickFor(2);
    EXPECT_EQ(view_.Calls, (std::vector<std::string>{"UpdateInfo", "ShowTickedSession 1",
                                                     "UpdateInfo", "ShowTickedSession 1"}));
    EXPECT_NEAR(Length(1), 2 * kOneSecond, kNear);
    EXPECT_EQ(Length(2), 0.2);
    counter_.End();
    EXPECT_EQ(dir_.Read("Work.velp"),
              RecordBytes({{now - 1, 0.1}, {now, Length(1)}, {now + 1, 0.2}, {now + 2, 0.3}}));
}

TEST_F(SessionCounterTest, AFailedBeginLeavesTheListAsItWas) {
    struct Case {
        const char* what;
        std::function<void(test::FaultyFileSystem&)> fault;
        std::string message;
    };
    const Case cases[] = {
        {"no file can be made", [](test::FaultyFileSystem& fs) { fs.FailCreates = true; },
         CreateError()},
        {"a full disk", [](test::FaultyFileSystem& fs) { fs.WriteBudget = 20; },
         "Stream write error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The new session would go between the two.
        const TDateTime now = time_.Now();
        const std::vector<TSession> before = {{now - 1, 0.1}, {now + 1, 0.2}};
        OpenWith(before);
        const std::string file = dir_.Read("Work.velp");
        const double total = list_.ProjectTotal();
        c.fault(fs_);
        ExpectThrows([&] { counter_.Begin(); }, c.message);
        fs_.FailCreates = false;
        fs_.WriteBudget = -1;
        EXPECT_FALSE(counter_.Running());
        EXPECT_TRUE(timer_.Switches.empty());
        EXPECT_TRUE(view_.Calls.empty());
        ASSERT_EQ(list_.SessionCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(list_.Sessions()[i].SessionBegin, before[i].SessionBegin);
            EXPECT_EQ(list_.Sessions()[i].SessionLength, before[i].SessionLength);
        }
        EXPECT_EQ(list_.ProjectTotal(), total);
        EXPECT_EQ(dir_.Read("Work.velp"), file);

        // The next save writes no phantom session; the next Begin counts as ever.
        list_.SaveProject();
        EXPECT_EQ(dir_.Read("Work.velp"), RecordBytes(before));
        time_.AdvanceSeconds(1);
        counter_.Begin();
        EXPECT_EQ(counter_.CurrentIndex(), 1);
        TickFor(3);
        counter_.End();
        ASSERT_EQ(Stored().size(), 3u);
        EXPECT_NEAR(Stored()[1].SessionLength, 3 * kOneSecond, kNear);
        timer_.Switches.clear();
    }
}

TEST_F(SessionCounterTest, FailedEndKeepsCounting) {
    counter_.Begin();
    TickFor(10);
    fs_.FailCreates = true;
    // The save fails first, so the file still has Begin's length of 0 and the timer keeps running.
    ExpectThrows([&] { counter_.End(); }, CreateError());
    EXPECT_TRUE(counter_.Counting());
    EXPECT_TRUE(timer_.On);
    EXPECT_EQ(Stored()[0].SessionLength, 0);

    // Saved, but the reload fails: still running, and the index still holds.
    fs_.FailCreates = false;
    fs_.FailOpens = true;
    // This time the save has gone through before the reload fails, which is why 10 s are on disk
    // while the counter still runs.
    ExpectThrows([&] { counter_.End(); }, "Cannot open file " + dir_.File("Work.velp"));
    EXPECT_TRUE(counter_.Running());
    EXPECT_NEAR(Stored()[0].SessionLength, 10 * kOneSecond, kNear);

    fs_.FailOpens = false;
    TickFor(5);
    counter_.End();
    EXPECT_FALSE(counter_.Running());
    EXPECT_NEAR(Stored()[0].SessionLength, 15 * kOneSecond, kNear);
}

TEST_F(SessionCounterTest, FailedPauseCountsNothingTwice) {
    struct Case {
        std::string what;
        double gap;  // before the pause; more than a minute and its own tick autosaves
    };
    // After 10 s a gap of 1 s is too short for an autosave, so the pause's own save fails; with 65
    // s the tick inside Pause is due to save and fails before that.
    for (const Case& c : {Case{"pause's save", 1}, Case{"autosave in the pause's tick", 65}}) {
        SCOPED_TRACE(c.what);
        OpenWith({});
        counter_.Begin();
        TickFor(10);
        fs_.FailCreates = true;
        time_.AdvanceSeconds(c.gap);
        const int writes = fs_.ReplaceCalls;
        ExpectThrows([&] { counter_.Pause(); }, CreateError());
        EXPECT_EQ(fs_.ReplaceCalls, writes + 1);  // the autosave's failure ends the pause
        EXPECT_TRUE(counter_.Counting());
        EXPECT_TRUE(timer_.On);
        // Had the failed pause already moved the length into LengthBeforeSegment, with the segment
        // still running from Begin, the next tick would add those seconds again.
        EXPECT_EQ(counter_.LengthBeforeSegment(), 0);

        fs_.FailCreates = false;
        TickFor(4);
        time_.AdvanceSeconds(1);
        counter_.Pause();
        // The totals are 10 + 1 + 5 = 16 s and 10 + 65 + 5 = 80 s; the ten seconds after Continue
        // make them 26 s and 90 s.
        const double counted = 10 + c.gap + 5;
        EXPECT_NEAR(counter_.LengthBeforeSegment(), counted * kOneSecond, kNear);
        time_.AdvanceSeconds(100);
        counter_.Continue();
        TickFor(10);
        counter_.End();
        EXPECT_NEAR(Stored()[0].SessionLength, (counted + 10) * kOneSecond, kNear);
        dir_.Write("Work.velp", "");
    }
}

TEST_F(SessionCounterTest, RepeatedTickFailureIsReportedOnce) {
    counter_.Begin();
    TickFor(59);
    fs_.FailCreates = true;
    const int writes = fs_.ReplaceCalls;
    view_.Calls.clear();

    time_.AdvanceSeconds(2);
    ExpectThrows([&] { counter_.Tick(); }, CreateError());
    TickFor(5);  // retried every tick, quietly, and the view waits for a good save
    // One reported attempt and five quiet ones: failed attempts count in ReplaceCalls too.
    EXPECT_EQ(fs_.ReplaceCalls, writes + 6);
    EXPECT_TRUE(view_.Calls.empty());
    // Counting goes on while saves fail: 59 + 2 + 5 = 66 s.
    EXPECT_NEAR(RunningLength(), 66 * kOneSecond, kNear);
    // A command is not a tick: its own failing save is always reported.
    ExpectThrows([&] { counter_.Pause(); }, CreateError());
    EXPECT_TRUE(counter_.Counting());
    EXPECT_TRUE(view_.Calls.empty());

    // Another failure is news.
    fs_.FailCreates = false;
    // Now the file can be created but writing to it breaks off, which gives a different message.
    // That one is reported once and then kept quiet like the first.
    fs_.WriteBudget = 3;
    time_.AdvanceSeconds(1);
    ExpectThrows([&] { counter_.Tick(); }, "Stream write error");
    TickFor(1);

    // A good save ends the quiet; the same failure later is reported again.
    fs_.WriteBudget = -1;
    TickFor(1);
    EXPECT_EQ(list_.LastSave(), time_.Now());
    // A single pair of calls, from the tick that saved: the failing ticks before it never reached
    // the view.
    EXPECT_EQ(view_.Calls, (std::vector<std::string>{"UpdateInfo", "ShowTickedSession 0"}));
    TickFor(59);
    fs_.FailCreates = true;
    time_.AdvanceSeconds(2);
    ExpectThrows([&] { counter_.Tick(); }, CreateError());
    // The same message as the tick before, so this one must not throw.
    TickFor(1);
}

TEST_F(SessionCounterTest, ASaveElsewhereEndsTheQuietToo) {
    counter_.Begin();
    TickFor(59);
    fs_.FailCreates = true;
    time_.AdvanceSeconds(2);
    ExpectThrows([&] { counter_.Tick(); }, CreateError());
    TickFor(3);
    fs_.FailCreates = false;
    // This save does not go through the counter, yet it has to clear the remembered failure and
    // start a new minute.
    list_.SaveProject();  // the window's own save, say
    fs_.FailCreates = true;
    // No save is due within these 59 s, so the failing file system is not noticed. At 61 s the old
    // message comes again and must be reported as new.
    TickFor(59);
    time_.AdvanceSeconds(2);
    ExpectThrows([&] { counter_.Tick(); }, CreateError());
}

// A span to take off that is longer than the session has counted, or negative, leaves
// a length between zero and what was counted, and counting goes on from there.
TEST_F(SessionCounterTest, DiscardIsClampedToWhatTheSessionCounted) {
    const struct {
        const char* What;
        bool Held;
        double SpanSeconds;
        double LeftSeconds;
    } cases[] = {
        {"counting, longer than the session", false, 5000, 0},
        {"held, longer than the session", true, 5000, 0},
        {"counting, negative", false, -50, 30},
        {"counting, part of it", false, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        OpenWith({});
        counter_.Begin();
        TickFor(30);
        if (c.Held) counter_.Pause();
        counter_.Discard(c.SpanSeconds * kOneSecond);
        EXPECT_NEAR(RunningLength(), c.LeftSeconds * kOneSecond, 1e-9);
        EXPECT_NEAR(Stored().back().SessionLength, c.LeftSeconds * kOneSecond, 1e-9);
        if (c.Held) counter_.Continue();
        TickFor(5);
        EXPECT_NEAR(RunningLength(), (c.LeftSeconds + 5) * kOneSecond, 1e-9);
        counter_.End();
    }
}

}  // namespace
}  // namespace vel
