// The controller's actions over a real project folder: each way in triggers the same
// command, the actions follow the state after every command, failures go to the
// host's guard and leave the captions as the state is.
#include "control/SessionControl.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/ProjectFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

class RecordingHost final : public ControlHost {
public:
    std::vector<std::string> Calls;
    std::vector<std::string> Errors;
    bool Shown = true;
    bool KeepsTip = false;

    void RunGuarded(const std::function<void()>& step) override {
        try {
            step();
        } catch (const std::exception& e) {
            Errors.push_back(e.what());
        }
    }
    void ShowErrorLater(std::exception_ptr error) override {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Errors.push_back(std::string("later: ") + e.what());
        }
    }
    void Ticked() override { Calls.push_back("Ticked"); }
    void UpdateIcon() override { Calls.push_back("UpdateIcon"); }
    bool WindowShown() const override { return Shown; }
    void ToggleWindow() override {
        Calls.push_back("ToggleWindow");
        Shown = !Shown;
    }
    void ShowReport() override { Calls.push_back("ShowReport"); }
    void Quit() override { Calls.push_back("Quit"); }
    bool TipKeptByHost() const override { return KeepsTip; }
};

class RecordingView final : public TimeRecordsView {
public:
    std::vector<std::string> Calls;
    void UpdateInfo() override { Calls.push_back("UpdateInfo"); }
    void UpdateButtons() override { Calls.push_back("UpdateButtons"); }
    void FillSessionGrid() override { Calls.push_back("FillSessionGrid"); }
    void ShowTickedSession(int index) override {
        Calls.push_back("ShowTickedSession " + std::to_string(index));
    }
};

// What the actions show: enabled, caption.
struct Looks {
    bool BeginEnd;
    const char* BeginEndCaption;
    bool PauseContinue;
    const char* PauseContinueCaption;
    bool Toggle;
    bool TimerOn;
};

class SessionControlTest : public testing::Test {
protected:
    void SetUp() override {
        dir_.Write("Alpha.velp", "");
        control_.SetHost(&host_);
        control_.SetView(&view_);
    }

    void ExpectLooks(const Looks& want, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(control_.ActionBeginEnd()->isEnabled(), want.BeginEnd);
        EXPECT_EQ(control_.ActionBeginEnd()->text().toStdString(), want.BeginEndCaption);
        EXPECT_EQ(control_.ActionPauseContinue()->isEnabled(), want.PauseContinue);
        EXPECT_EQ(control_.ActionPauseContinue()->text().toStdString(), want.PauseContinueCaption);
        EXPECT_EQ(control_.ActionToggle()->isEnabled(), want.Toggle);
        EXPECT_EQ(control_.Timer()->isActive(), want.TimerOn);
        // Always offered.
        EXPECT_TRUE(control_.ActionShowHide()->isEnabled());
        EXPECT_TRUE(control_.ActionReport()->isEnabled());
        EXPECT_TRUE(control_.ActionQuit()->isEnabled());
    }

    // The file once the autosave's write behind is done.
    std::vector<TSession> Stored() {
        control_.List().FinishBackgroundSave();
        return DecodeSessions(dir_.Read("Alpha.velp"));
    }

    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    test::FakeClock clock_;
    RecordingHost host_;
    RecordingView view_;
    SessionControl control_{fs_, clock_, dir_.Path()};
};

constexpr Looks kNoProject{false, "&Begin new session", false, "&Pause", false, false};
constexpr Looks kIdle{true, "&Begin new session", false, "&Pause", true, false};
constexpr Looks kCounting{true, "&End session", true, "&Pause", true, true};
constexpr Looks kHeld{true, "&End session", true, "&Continue", true, false};

TEST_F(SessionControlTest, TheActionsFollowEveryCommandThroughEveryState) {
    ExpectLooks(kNoProject, "no project open");
    // Not offered: a trigger does nothing.
    control_.ActionBeginEnd()->trigger();
    control_.ActionPauseContinue()->trigger();
    control_.ActionToggle()->trigger();
    EXPECT_FALSE(control_.Counter().Running());
    EXPECT_TRUE(host_.Calls.empty());

    control_.List().LoadProject("Alpha");
    ExpectLooks(kIdle, "project open");
    control_.ActionBeginEnd()->trigger();
    ExpectLooks(kCounting, "begun");
    EXPECT_EQ(Stored().size(), 1u);
    clock_.AdvanceSeconds(4);
    control_.TimerTimer();
    control_.ActionPauseContinue()->trigger();
    ExpectLooks(kHeld, "paused");
    control_.ActionPauseContinue()->trigger();
    ExpectLooks(kCounting, "continued");
    control_.ActionPauseContinue()->trigger();
    control_.ActionBeginEnd()->trigger();
    // Ended while held: Paused stays set, the captions are those of idle.
    ExpectLooks(kIdle, "ended while held");
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_NEAR(Stored()[0].SessionLength, 4 * kOneSecond, 1e-6);

    // Every command refreshed the icon once, after the view.
    EXPECT_EQ(host_.Calls, (std::vector<std::string>{"UpdateIcon", "Ticked", "UpdateIcon",
                                                     "UpdateIcon", "UpdateIcon", "UpdateIcon"}));
    EXPECT_TRUE(host_.Errors.empty());

    control_.List().LoadProject("");
    ExpectLooks(kNoProject, "project closed");
}

TEST_F(SessionControlTest, ToggleBeginsPausesAndContinues) {
    control_.List().LoadProject("Alpha");
    const Looks* after[] = {&kCounting, &kHeld, &kCounting, &kHeld};
    for (const Looks* want : after) {
        clock_.AdvanceSeconds(2);
        control_.ActionToggle()->trigger();
        ExpectLooks(*want, "toggled");
    }
    EXPECT_EQ(control_.ActionToggle()->text().toStdString(), "&Continue");
    // One session, held: the pause's save holds its length.
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_NEAR(Stored()[0].SessionLength, 4 * kOneSecond, 1e-6);
}

TEST_F(SessionControlTest, AFailedBeginGoesToTheGuardAndLeavesTheCaptionsOfIdle) {
    control_.List().LoadProject("Alpha");
    view_.Calls.clear();
    fs_.FailCreates = true;
    control_.ActionBeginEnd()->trigger();
    ASSERT_EQ(host_.Errors.size(), 1u);
    EXPECT_NE(host_.Errors[0].find("Cannot create file"), std::string::npos);
    ExpectLooks(kIdle, "failed begin");
    // The session is taken out again, and the grid was told.
    EXPECT_EQ(control_.List().SessionCount(), 0);
    EXPECT_EQ(view_.Calls, std::vector<std::string>{"FillSessionGrid"});
    EXPECT_TRUE(host_.Calls.empty());  // no icon change after a failed command

    fs_.FailCreates = false;
    control_.ActionBeginEnd()->trigger();
    ExpectLooks(kCounting, "second begin");
}

TEST_F(SessionControlTest, AFailedPauseKeepsCountingAndAFailedTickGoesToTheLaterBox) {
    control_.List().LoadProject("Alpha");
    control_.ActionBeginEnd()->trigger();
    fs_.FailCreates = true;
    control_.ActionPauseContinue()->trigger();
    EXPECT_EQ(host_.Errors.size(), 1u);
    ExpectLooks(kCounting, "failed pause");

    clock_.AdvanceSeconds(61);
    control_.TimerTimer();
    ASSERT_EQ(host_.Errors.size(), 2u);
    EXPECT_EQ(host_.Errors[1].rfind("later: Cannot create file", 0), 0u) << host_.Errors[1];
    ExpectLooks(kCounting, "failed autosave");
}

TEST_F(SessionControlTest, WindowCommandsGoToTheHostAndShowHideFollowsTheWindow) {
    EXPECT_EQ(control_.ActionShowHide()->text().toStdString(), "Hide");
    control_.ActionShowHide()->trigger();
    EXPECT_EQ(control_.ActionShowHide()->text().toStdString(), "Show");
    control_.ActionReport()->trigger();
    control_.ActionQuit()->trigger();
    EXPECT_EQ(host_.Calls, (std::vector<std::string>{"ToggleWindow", "ShowReport", "Quit"}));
}

// Hidden, the clock wakes only when something is due; an end in between still
// stores the length up to the end, not that of the last tick.
TEST_F(SessionControlTest, AnEndWhileHiddenStoresTheLengthUpToTheEnd) {
    control_.List().LoadProject("Alpha");
    control_.SetWindowHidden(true);
    control_.ActionBeginEnd()->trigger();
    clock_.AdvanceSeconds(5);  // no tick was due
    control_.ActionBeginEnd()->trigger();
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_NEAR(Stored()[0].SessionLength, 5 * kOneSecond, 1e-6);

    dir_.Write("Beta.velp", "");
    control_.ActionBeginEnd()->trigger();
    clock_.AdvanceSeconds(7);
    control_.BeginIn("Beta");
    ASSERT_EQ(Stored().size(), 2u);
    EXPECT_NEAR(Stored()[1].SessionLength, 7 * kOneSecond, 1e-6);
}

TEST_F(SessionControlTest, WithoutAHostTheCommandsStillRun) {
    SessionControl bare(fs_, clock_, dir_.Path());
    bare.List().LoadProject("Alpha");
    bare.ActionBeginEnd()->trigger();
    EXPECT_TRUE(bare.Counter().Counting());
    EXPECT_EQ(bare.ActionBeginEnd()->text().toStdString(), "&End session");
    bare.ActionQuit()->trigger();  // nothing to ask: nothing happens
    bare.ActionBeginEnd()->trigger();
    EXPECT_FALSE(bare.Counter().Running());
}

// Hidden, the timer is set for the next thing due; shown, it ticks at once and then
// every second. The timer's fire is the handler called by hand: nothing waits.
TEST_F(SessionControlTest, HiddenTheClockWakesOnlyWhenSomethingIsDue) {
    control_.List().LoadProject("Alpha");
    control_.SetWindowHidden(true);
    const auto interval = [&] { return control_.Timer()->interval(); };
    const auto fire = [&](double seconds) {
        clock_.AdvanceSeconds(seconds);
        control_.TimerTimer();
    };

    control_.ActionBeginEnd()->trigger();  // saved: the next autosave is a minute away
    EXPECT_NEAR(interval(), 60'001, 1);
    fire(20);
    EXPECT_NEAR(interval(), 40'001, 1);
    fire(40.001);  // this tick autosaves
    EXPECT_EQ(Stored().size(), 1u);
    EXPECT_NEAR(Stored()[0].SessionLength * 86400, 60.001, 1e-3);
    EXPECT_NEAR(interval(), 60'001, 1);

    // A host that keeps the tip wakes it at each minute of the length as well.
    host_.KeepsTip = true;
    fire(15);  // 75 s counted, saved 15 s ago
    EXPECT_NEAR(interval(), 45'001, 2);
    control_.ActionPauseContinue()->trigger();  // held at 75 s, saved
    EXPECT_FALSE(control_.Timer()->isActive());
    clock_.AdvanceSeconds(600);
    control_.ActionPauseContinue()->trigger();
    EXPECT_EQ(interval(), 1) << "the last save is ten minutes old: an autosave at once";
    fire(0.001);
    EXPECT_NEAR(Stored()[0].SessionLength * 86400, 75.002, 1e-3);
    EXPECT_NEAR(interval(), 45'000, 2) << "the tip's next minute comes before the autosave";

    // An absence that no alarm will end asks for a look every 10 s.
    control_.SetWakeWithin(std::chrono::milliseconds(10'000));
    EXPECT_EQ(interval(), 10'000);
    control_.SetWakeWithin(std::nullopt);
    EXPECT_NEAR(interval(), 45'000, 2);

    // Shown: the length and the view are caught up at once, then a tick a second.
    clock_.AdvanceSeconds(30);
    view_.Calls.clear();
    control_.SetWindowHidden(false);
    EXPECT_NEAR(control_.List().Sessions()[0].SessionLength * 86400, 105.002, 1e-3);
    EXPECT_NE(std::find(view_.Calls.begin(), view_.Calls.end(), "UpdateInfo"), view_.Calls.end());
    EXPECT_EQ(interval(), 1000);
    EXPECT_TRUE(control_.Timer()->isActive());
    // Hidden again: what is due, counted from now.
    control_.SetWindowHidden(true);
    EXPECT_NEAR(interval(), 14'999, 2);
}

}  // namespace
}  // namespace vel
