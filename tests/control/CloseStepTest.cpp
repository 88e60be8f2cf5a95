// The close question and the close step over a real folder: what is written, what a
// failed write leaves, and when the program may end.
#include "control/CloseStep.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <map>

#include "control/WindowSettings.h"
#include "core/ProjectFile.h"
#include "storage/Settings.h"
#include "tests/control/CommandTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::ScriptedView;
using Calls = std::vector<std::string>;

constexpr TDateTime kNow = 46000.5;
// The view's record of a call: the word "confirm", then the question's text.
constexpr const char* kQuestion = "confirm Are you sure you wish to close the counter?";

// Keeps the autostart entries in a map, so a test can plant one and see whether the close removed
// it, with the machine's own autostart left alone. The third argument is dropped.
class NoAutostart final : public AutostartStore {
public:
    std::map<std::string, std::string> Entries;
    void SetEntry(const std::string& name, const std::string& executable,
                  const std::string&) override {
        Entries[name] = executable;
    }
    void RemoveEntry(const std::string& name) override { Entries.erase(name); }
};

class CloseStepTest : public testing::Test {
protected:
    // Each test starts with Alpha loaded and one finished session of an hour in it, so a session
    // begun by the test is the second. The file must be written before LoadProject reads it. The
    // question is switched off, and the calls that loading made on the view are thrown away.
    void SetUp() override {
        const TSession worked[] = {{kNow - 1, kOneHour}};
        dir_.Write("Alpha.velp", EncodeSessions(worked));
        control_.SetHost(&host_);
        control_.SetView(&view_);
        control_.List().LoadProject("Alpha");
        settings_.Record().PromptOnExit = 0;
        view_.TakeCalls();
    }
    // Reads through a new store from the folder, not from settings_, so the result is what reached
    // the disk and not what the record in memory holds.
    TSettings StoredSettings() {
        TSettings stored;
        SettingsStore(fs_, dir_.Path(), autostart_, "/bin/veltrum").ReadSettings(stored);
        return stored;
    }
    // A running session, its length ten seconds on.
    void Counting() {
        // BeginEnd is a toggle: this begins a session only when none runs, and would end a running
        // one. No tick follows the advance, so the ten seconds are still uncounted when this
        // returns.
        control_.BeginEnd();
        clock_.AdvanceSeconds(10);
    }
    // The settings' write alone fails.
    void FailSettingsWrite() {
        // The hook sets the flag anew for each target, true for the settings and false for others,
        // so the project's write still goes through. After a settings write the flag stays true:
        // lifting the failure takes both clearing the hook and resetting FailCreates.
        fs_.OnReplace = [this](const std::string& target) {
            fs_.FailCreates = target.size() >= 8 && target.ends_with("settings");
        };
    }

    // The order of these members matters: each initializer uses members declared above it, and
    // destruction runs in reverse, so the host and the view outlive the control that was given
    // pointers to them.
    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    test::FakeClock clock_{kNow};
    NoAutostart autostart_;
    test::GuardHost host_;
    ScriptedView view_;
    SessionControl control_{fs_, clock_, dir_.Path()};
    WindowSettings settings_{control_.List(), fs_, dir_.Path(), autostart_, "/bin/veltrum"};
    CloseStep close_{control_, settings_, view_};
};

TEST_F(CloseStepTest, TheQuestionIsAskedOnlyWhenTheSettingsSaySo) {
    struct Case {
        std::uint8_t Prompt;
        std::deque<bool> Answers;
        bool Allowed;
        Calls Asked;
    };
    // With the setting at 0 nothing is asked and the close is allowed. The last row asks with no
    // answer scripted, which has to count as No.
    const Case cases[] = {
        {0, {}, true, {}},
        {1, {true}, true, {kQuestion}},
        {1, {false}, false, {kQuestion}},
        {1, {}, false, {kQuestion}},
    };
    for (const Case& c : cases) {
        settings_.Record().PromptOnExit = c.Prompt;
        view_.Answers = c.Answers;
        EXPECT_EQ(close_.FormCloseQuery(), c.Allowed);
        EXPECT_EQ(view_.TakeCalls(), c.Asked);
    }
}

TEST_F(CloseStepTest, TheCloseStepSavesTheCountAndTheSettingsThenEmptiesTheList) {
    // Hidden, the clock has not ticked for these ten seconds: the close counts them.
    control_.SetWindowHidden(true);
    Counting();
    autostart_.Entries["Veltrum"] = "old";
    view_.At = {-7, 345, true};
    // Drops the calls made while the session began, so the last call checked at the end comes from
    // the close.
    view_.TakeCalls();
    // A failure comes back as an exception_ptr instead of being thrown; null means both writes
    // went through.
    EXPECT_EQ(close_.CloseWithoutQuestion(), nullptr);

    // The hour from SetUp and the session just closed. Lengths are floating-point, hence the
    // tolerance of a millisecond.
    const std::vector<TSession> stored = DecodeSessions(dir_.Read("Alpha.velp"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NEAR(stored[1].SessionLength, 10 * kOneSecond, kOneMillisecond);
    const TSettings written = StoredSettings();
    EXPECT_EQ(written.LastProject(), "Alpha");
    EXPECT_EQ(written.WindowLeft, -7);
    EXPECT_EQ(written.WindowTop, 345);
    EXPECT_EQ(written.AllSessions, 1);
    // RunOnStartup is off: the entry goes.
    EXPECT_TRUE(autostart_.Entries.empty());
    EXPECT_EQ(control_.List().SessionCount(), 0);
    EXPECT_FALSE(control_.Timer()->isActive());
    EXPECT_EQ(view_.TakeCalls().back(), "grid");
}

// The project is written first; when the settings then fail the list, its count and
// the clock stay whole, so later ticks and saves keep the whole file.
TEST_F(CloseStepTest, AFailedSettingsWriteLeavesTheListAndTheClockWhole) {
    Counting();
    FailSettingsWrite();
    const std::exception_ptr failure = close_.CloseWithoutQuestion();
    // Stops the test here on null, since there would be no message to read.
    ASSERT_NE(failure, nullptr);
    EXPECT_NE(test::MessageOf(failure).find("Cannot create file"), std::string::npos);
    EXPECT_EQ(control_.List().SessionCount(), 2);
    EXPECT_TRUE(control_.Counter().Counting());
    EXPECT_TRUE(control_.Timer()->isActive());
    EXPECT_EQ(DecodeSessions(dir_.Read("Alpha.velp")).size(), 2u);
    EXPECT_FALSE(dir_.Exists("settings"));

    fs_.OnReplace = nullptr;
    fs_.FailCreates = false;
    // Ten seconds before the failed close and seventy after it make the eighty expected below: the
    // session went on and was not begun anew.
    clock_.AdvanceSeconds(70);
    control_.TimerTimer();
    // The file is read next, so the write behind the tick has to be finished first.
    control_.List().FinishBackgroundSave();  // the autosave's write goes on behind
    const std::vector<TSession> stored = DecodeSessions(dir_.Read("Alpha.velp"));
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NEAR(stored[1].SessionLength, 80 * kOneSecond, kOneMillisecond);
    EXPECT_TRUE(host_.Errors.empty());
}

TEST_F(CloseStepTest, TheCloseBoxsWayOffersToQuitWithoutSavingWhenTheStepFails) {
    struct Case {
        const char* Name;
        bool QuitAnyway;
        bool Closed;
    };
    // Both cases run on the same fixture, so each pass has to leave no session running and no
    // failure set for the next.
    for (const Case& c : {Case{"stay", false, false}, Case{"quit anyway", true, true}}) {
        SCOPED_TRACE(c.Name);
        control_.List().LoadProject("Alpha");
        Counting();
        settings_.Record().PromptOnExit = 1;
        view_.Answers = {true};
        view_.QuitAnyway = c.QuitAnyway;
        view_.TakeCalls();
        FailSettingsWrite();
        EXPECT_EQ(close_.CloseAsked(), c.Closed);
        const Calls calls = view_.TakeCalls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls.front(), kQuestion);
        // rfind from position 0 can match only at the start, so this tests the prefix and leaves
        // the rest of the message free.
        EXPECT_EQ(calls.back().rfind("quit anyway Cannot create file", 0), 0u) << calls.back();
        // Quitting anyway stops the clock with the program; staying keeps it counting.
        EXPECT_EQ(control_.Timer()->isActive(), !c.Closed);
        fs_.OnReplace = nullptr;
        fs_.FailCreates = false;
        // A session left running would be ended, not begun, by the next pass's Counting.
        if (control_.Counter().Running()) control_.BeginEnd();
    }
}

TEST_F(CloseStepTest, NoMeansNothingIsWrittenAndASecondCloseUnderTheQuestionIsRefused) {
    settings_.Record().PromptOnExit = 1;
    const int saves = fs_.ReplaceCalls;
    // Starts as true, so that false afterwards shows the nested close both ran and was refused.
    bool inner = true;
    view_.WhileAsking = [&] { inner = close_.CloseAsked(); };
    view_.Answers = {false};
    EXPECT_FALSE(close_.CloseAsked());
    EXPECT_FALSE(inner);
    // One question only: the nested close was refused without asking again.
    EXPECT_EQ(view_.TakeCalls(), (Calls{kQuestion}));
    EXPECT_EQ(fs_.ReplaceCalls, saves);
    EXPECT_EQ(control_.List().SessionCount(), 1);

    // Once answered, closing may be asked again.
    view_.Answers = {true};
    // The refusal lasts only while a question is up; if it outlived the No, this close would be
    // refused as well.
    EXPECT_TRUE(close_.CloseAsked());
    EXPECT_EQ(control_.List().SessionCount(), 0);
}

}  // namespace
}  // namespace vel
