/*
 * Plays scripted runs of input, idleness and machine sleep against a fake clock, and checks which
 * absences are asked about and what each answer leaves of the session. One clock serves the
 * session list, counter and watch, and each tick goes to the counter first and then to the watch.
 * A watch tick returning true means an absence has just ended, which then waits for an answer.
 * Lengths are checked in memory and as decoded from the project file, so a missed save shows as
 * well as a miscount.
 */
#include "core/AwayWatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "tests/core/CoreTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::RecordBytes;

// A day has 86400 s, so this is 8.64 ms; one miscounted second is about 1.16e-5 days and fails.
constexpr double kNear = 1e-7;  // days; under 10 ms

// The user's idle time, set by hand.
class HandIdle final : public IdleSource {
public:
    std::optional<double> Seconds = 0;
    std::optional<double> IdleSeconds() override { return Seconds; }
};

class AwayWatchTest : public testing::Test {
protected:
    void SetUp() override {
        // No sessions give an empty file, written before loading, so the first Begin of a test
        // makes the session at index 0.
        dir_.Write("Work.velp", RecordBytes({}));
        list_.LoadProject("Work");
        watch_.SetOptions(true, 10);
    }

    // Seconds of ticks; the user is idle throughout when idle, else busy.
    void TickFor(int seconds, bool idle) {
        for (int i = 0; i < seconds; ++i) {
            time_.AdvanceSeconds(1);
            // A busy second puts the input at the tick itself, so an absence runs from the last
            // busy tick to the next one: 700 idle ticks make 701 s.
            idle_.Seconds = idle ? *idle_.Seconds + 1 : 0;
            counter_.Tick();
            if (watch_.Tick()) ended_.push_back(time_.Now());
        }
    }
    // The machine sleeps: no tick for that long, the idle time counts on.
    void Sleep(int seconds) {
        time_.Suspend(seconds);
        idle_.Seconds = *idle_.Seconds + seconds;
    }

    // Reads the file, not the list, so it shows only what has been saved; at(0) throws when no
    // session is stored.
    double StoredLength() const {
        return DecodeSessions(dir_.Read("Work.velp")).at(0).SessionLength;
    }
    double Length() const { return list_.Sessions().at(0).SessionLength; }

    // Members are built in this order and destroyed in reverse. The list, counter and watch are
    // constructed from objects above them, so they must stay below.
    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    test::FakeClock time_;
    test::RecordingTimer timer_;
    HandIdle idle_;
    SessionList list_{fs_, time_, dir_.Path()};
    SessionCounter counter_{list_, time_, timer_};
    AwayWatch watch_{counter_, time_, &idle_};
    std::vector<TDateTime> ended_;
};

struct ChoiceCase {
    const char* Name;
    AwayChoice Choice;
    double StoredSeconds;     // right after the answer
    double AfterMoreSeconds;  // 60 busy seconds later
    bool Held;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.Name;
}

// Input at each of the first 100 s, none for 1200 s, then at each second again: away
// from the input at 100 s to the one at 1301 s; answered at 1305 s.
const ChoiceCase kChoices[] = {
    {"keep", AwayChoice::Keep, 1305, 1365, false},
    {"discard", AwayChoice::Discard, 104, 164, false},
    {"discard and pause", AwayChoice::DiscardAndPause, 100, 100, true},
};

class AwayChoiceCases : public AwayWatchTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(AwayChoiceCases, TheAnswerIsStoredAtOnceAndCountingGoesOnFromIt) {
    const ChoiceCase& c = GetParam();
    counter_.Begin();
    TickFor(100, false);
    TickFor(1200, true);
    TickFor(5, false);
    ASSERT_EQ(ended_.size(), 1u);
    ASSERT_TRUE(watch_.Waiting());

    // Until the answer nothing is lost: the stretch still counts.
    EXPECT_NEAR(Length(), 1305 * kOneSecond, kNear);
    const AwayStretch shown = watch_.FirstWaiting();
    EXPECT_NEAR(shown.Length, 1201 * kOneSecond, kNear);
    EXPECT_NEAR(shown.To - shown.From, 1201 * kOneSecond, kNear);
    EXPECT_NEAR(time_.Now() - shown.To, 4 * kOneSecond, kNear);

    // The absence lasts 1301 - 100 = 1201 s. Discard cuts out just that, 1305 - 1201 = 104,
    // whereas DiscardAndPause drops everything from 100 s on, including the 4 s after the return.
    watch_.Answer(c.Choice);
    EXPECT_FALSE(watch_.Waiting());
    // Read before any further tick or End, so the answer itself must have saved.
    EXPECT_NEAR(StoredLength(), c.StoredSeconds * kOneSecond, kNear) << c.Name;
    EXPECT_EQ(counter_.Paused(), c.Held);
    EXPECT_EQ(timer_.On, !c.Held);

    TickFor(60, false);
    EXPECT_NEAR(Length(), c.AfterMoreSeconds * kOneSecond, kNear) << c.Name;
    if (c.Held) {
        counter_.Continue();
        TickFor(10, false);
        EXPECT_NEAR(Length(), 110 * kOneSecond, kNear);
    }
    counter_.End();
    EXPECT_NEAR(StoredLength(), (c.Held ? 110 : c.AfterMoreSeconds) * kOneSecond, kNear);
}

INSTANTIATE_TEST_SUITE_P(Table, AwayChoiceCases, testing::ValuesIn(kChoices));

TEST_F(AwayWatchTest, ASimulatedSuspendWithoutIdleTimeIsAskedAboutAtWaking) {
    // With no idle source, only the clock can reveal an absence; the fixture's own watch_ is not
    // ticked here.
    AwayWatch sleepOnly{counter_, time_, nullptr};
    sleepOnly.SetOptions(true, 1);
    counter_.Begin();
    for (int i = 0; i < 30; ++i) {
        time_.AdvanceSeconds(1);
        counter_.Tick();
        EXPECT_FALSE(sleepOnly.Tick());
    }
    time_.Suspend(3600);
    counter_.Tick();
    ASSERT_TRUE(sleepOnly.Tick());
    EXPECT_NEAR(sleepOnly.FirstWaiting().Length, 3600 * kOneSecond, kNear);
    sleepOnly.Answer(AwayChoice::Discard);
    EXPECT_NEAR(StoredLength(), 30 * kOneSecond, kNear);
}

TEST_F(AwayWatchTest, AProcessStoppedAndContinuedIsNoSleep) {
    AwayWatch sleepOnly{counter_, time_, nullptr};
    sleepOnly.SetOptions(true, 1);
    counter_.Begin();
    for (int i = 0; i < 30; ++i) {
        time_.AdvanceSeconds(1);
        counter_.Tick();
        EXPECT_FALSE(sleepOnly.Tick());
    }
    // The same hour as in the test above, but passed with AdvanceSeconds instead of Suspend: a
    // long gap between ticks must not by itself count as sleep.
    time_.AdvanceSeconds(3600);  // SIGSTOP, an hour, SIGCONT: the machine ran on
    counter_.Tick();
    EXPECT_FALSE(sleepOnly.Tick());
    EXPECT_FALSE(sleepOnly.Waiting());
    // A real sleep after it is still seen, with its own length.
    time_.Suspend(120);
    counter_.Tick();
    ASSERT_TRUE(sleepOnly.Tick());
    EXPECT_NEAR(sleepOnly.FirstWaiting().Length, 120 * kOneSecond, kNear);
}

TEST_F(AwayWatchTest, ASecondAbsenceWaitsBehindTheFirstAndGoesWithAHoldFromTheFirst) {
    counter_.Begin();
    TickFor(100, false);
    TickFor(700, true);
    TickFor(50, false);
    Sleep(3000);
    // The first busy tick sets the idle time back to 0 before the watch looks, so this sleep shows
    // only through the clock.
    TickFor(10, false);
    ASSERT_EQ(ended_.size(), 2u);
    EXPECT_NEAR(watch_.FirstWaiting().Length, 701 * kOneSecond, kNear);
    watch_.Answer(AwayChoice::Discard);
    ASSERT_TRUE(watch_.Waiting());
    EXPECT_NEAR(watch_.FirstWaiting().Length, 3001 * kOneSecond, 2 * kOneSecond);
    // The first discard leaves 850 - 701 = 149 s up to the start of the sleep, and holding from
    // there drops the rest. The tolerance of 1.01 s below lets 149 pass for 150.
    watch_.Answer(AwayChoice::DiscardAndPause);
    EXPECT_FALSE(watch_.Waiting());
    // 100 + 50 busy before the sleep; everything from the sleep's start on is gone.
    EXPECT_NEAR(StoredLength(), 150 * kOneSecond, 1.01 * kOneSecond);
    EXPECT_TRUE(counter_.Paused());
}

TEST_F(AwayWatchTest, HoldingFromTheFirstDropsTheOnesAfterIt) {
    counter_.Begin();
    TickFor(100, false);
    TickFor(700, true);
    TickFor(50, false);
    TickFor(700, true);
    TickFor(5, false);
    ASSERT_EQ(ended_.size(), 2u);
    // The hold cuts the session at 100 s. The second absence, from 850 s to 1551 s, lies wholly in
    // the part removed, so no question is left.
    watch_.Answer(AwayChoice::DiscardAndPause);
    EXPECT_FALSE(watch_.Waiting());
    EXPECT_NEAR(StoredLength(), 100 * kOneSecond, kNear);
}

TEST_F(AwayWatchTest, NothingIsAskedWhileHeldOrWhenTheOptionIsOff) {
    counter_.Begin();
    TickFor(100, false);
    counter_.Pause();
    Sleep(5000);
    TickFor(5, true);
    counter_.Continue();
    TickFor(100, false);
    EXPECT_TRUE(ended_.empty());

    watch_.SetOptions(false, 10);
    TickFor(2000, true);
    Sleep(5000);
    TickFor(5, false);
    EXPECT_TRUE(ended_.empty());
}

TEST_F(AwayWatchTest, AFailedSaveKeepsTheAnswerForTheNextSaveAndDoesNotAskAgain) {
    counter_.Begin();
    TickFor(100, false);
    TickFor(1200, true);
    TickFor(5, false);
    ASSERT_TRUE(watch_.Waiting());
    fs_.FailCreates = true;
    // Only the save fails: when the exception arrives, the discard is already made in memory and
    // the question is gone, so one more tick and End store 104 + 1 = 105 s.
    EXPECT_THROW(watch_.Answer(AwayChoice::Discard), EFCreateError);
    EXPECT_FALSE(watch_.Waiting());
    EXPECT_NEAR(Length(), 104 * kOneSecond, kNear);
    fs_.FailCreates = false;
    TickFor(1, false);
    counter_.End();
    EXPECT_NEAR(StoredLength(), 105 * kOneSecond, kNear);
}

// The answer belongs to the session the absence was seen in: it still applies after a
// pause (and a continue) of that session, never to the next session.
TEST_F(AwayWatchTest, TheAnswerActsOnlyOnTheSessionItWasAskedAbout) {
    // Ending the session withdraws the question, so its 1305 s stay stored. In a session already
    // held, even DiscardAndPause removes just the absence, leaving 104 s and not the 100 s it
    // leaves in a running one.
    const struct {
        const char* What;
        std::function<void()> Between;
        AwayChoice Choice;
        bool StillWaiting;
        double FirstSeconds;    // the stored length of the session of the absence
        double CurrentSeconds;  // the running session's length after the answer; <0: none
    } cases[] = {
        {"ended", [this] { counter_.End(); }, AwayChoice::Discard, false, 1305, -1},
        {"ended, another begun",
         [this] {
             counter_.End();
             counter_.Begin();
             TickFor(5, false);
         },
         AwayChoice::Discard, false, 1305, 5},
        {"ended, another begun, its first tick not yet come",
         [this] {
             counter_.End();
             time_.AdvanceSeconds(3);
             counter_.Begin();
         },
         AwayChoice::DiscardAndPause, false, 1305, 0},
        {"held", [this] { counter_.Pause(); }, AwayChoice::Discard, true, 104, 104},
        {"held, then discard and pause", [this] { counter_.Pause(); }, AwayChoice::DiscardAndPause,
         true, 104, 104},
        {"held and continued",
         [this] {
             counter_.Pause();
             counter_.Continue();
             TickFor(5, false);
         },
         AwayChoice::Discard, true, 109, 109},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        dir_.Write("Work.velp", RecordBytes({}));
        list_.LoadProject("Work");
        counter_.Begin();
        TickFor(100, false);
        TickFor(1200, true);
        TickFor(5, false);
        ASSERT_TRUE(watch_.Waiting());

        c.Between();
        EXPECT_EQ(watch_.Waiting(), c.StillWaiting);
        const bool held = counter_.Paused();
        // Called also where nothing waits any more; it must then change neither a length nor the
        // hold.
        watch_.Answer(c.Choice);
        EXPECT_FALSE(watch_.Waiting());
        EXPECT_EQ(counter_.Paused(), held);
        const std::vector<TSession> stored = DecodeSessions(dir_.Read("Work.velp"));
        ASSERT_FALSE(stored.empty());
        EXPECT_NEAR(stored.front().SessionLength, c.FirstSeconds * kOneSecond, kNear);
        if (c.CurrentSeconds >= 0) {
            ASSERT_TRUE(counter_.Running());
            EXPECT_NEAR(list_.Sessions()
                            .at(static_cast<std::size_t>(counter_.CurrentIndex()))
                            .SessionLength,
                        c.CurrentSeconds * kOneSecond, kNear);
        }
        // A session left open must not run into the next case, which rewrites the file and loads
        // the project afresh.
        if (counter_.Running()) counter_.End();
    }
}

}  // namespace
}  // namespace vel
