// Time away from the window: the box after an absence, in front, with its text and
// three answers, each stored at once; the options field of the settings dialog.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>

#include "tests/support/WaitFor.h"
#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/AwayBox.h"
#include "ui/AwayPresence.h"
#include "ui/TrayPresence.h"
#include "ui/VelSettings.h"

namespace vel::test {
namespace {

class HandIdle final : public IdleSource {
public:
    std::optional<double> Seconds = 0;
    int Questions = 0;
    // Rings at the return, as the X server's idle alarm does, when the test calls Rang.
    bool Rings = false;
    std::function<void()> Rang;

    std::optional<double> IdleSeconds() override {
        ++Questions;
        return Seconds;
    }
    bool WatchForReturn(std::function<void()> rang) override {
        if (!Rings) return false;
        Rang = std::move(rang);
        return true;
    }
    // Rings when the idle time reaches IdleAt, when the test calls IdleRang.
    bool RingsAtIdle = false;
    std::function<void()> IdleRang;
    double IdleAt = 0;
    bool WatchForIdle(double seconds, std::function<void()> rang) override {
        if (!RingsAtIdle) return false;
        IdleRang = std::move(rang);
        IdleAt = seconds;
        return true;
    }
};

// Calls a watch's ring and clears it, as a source does once it rang.
void RingNow(std::function<void()>& watch) {
    ASSERT_TRUE(watch);
    std::function<void()> rang = std::move(watch);
    watch = nullptr;
    rang();
}

struct AnswerCase {
    const char* Button;
    double StoredSeconds;  // right after the answer
    const char* PauseCaption;
    bool TimerOn;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.Button;
}

class AwayPresenceTest : public MainFormTest {
protected:
    void SetUp() override {
        WriteProject("Alpha", {});
        WriteSettings(QuietSettings("Alpha"));
        CreateShown();
        auto idle = std::make_unique<HandIdle>();
        idle_ = idle.get();
        away_ = std::make_unique<AwayPresence>(*form, clock, files, dir.Path(),
                                               DefaultFormatSettings(), std::move(idle));
    }
    void TearDown() override { away_.reset(); }

    // Seconds of ticks, with or without input at each.
    void Tick(int seconds, bool input = true) {
        for (int i = 0; i < seconds; ++i) {
            clock.AdvanceSeconds(1);
            idle_->Seconds = input ? 0 : *idle_->Seconds + 1;
            form->TimerTimer();
            away_->Tick();
        }
    }
    double Stored() const { return ReadProject("Alpha").at(0).SessionLength; }
    AwayBox& Box() { return away_->Box(); }

    HandIdle* idle_ = nullptr;
    std::unique_ptr<AwayPresence> away_;
};

TEST_F(AwayPresenceTest, NoBoxWhileTheUserStaysOrTheSessionIsHeld) {
    Click("ButtonBeginEnd");
    Tick(1200);
    EXPECT_FALSE(Box().isVisible());
    Click("ButtonPauseContinue");
    clock.AdvanceSeconds(7200);
    away_->Tick();
    Click("ButtonPauseContinue");
    Tick(5);
    EXPECT_FALSE(Box().isVisible());
}

const AnswerCase kAnswers[] = {
    {"ButtonKeep", 3001, "&Pause", true},
    {"ButtonDiscard", 299, "&Pause", true},
    {"ButtonDiscardAndPause", 298, "&Continue", false},
};

class AwayAnswerTest : public AwayPresenceTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(AwayAnswerTest, TheBoxAsksInFrontAndTheAnswerIsStoredAtOnce) {
    const AnswerCase& c = GetParam();
    // 12:00:00: begin; input until 12:04:58, none for 45 minutes, back at 12:50:00.
    Click("ButtonBeginEnd");
    Tick(298);
    Tick(2701, false);
    EXPECT_FALSE(Box().isVisible());
    Tick(1);  // the input: away from 12:04:58 to 12:50:00
    ASSERT_TRUE(Box().isVisible());
    EXPECT_EQ(Box().windowTitle(), "Veltrum");
    EXPECT_EQ(Box().LabelAway->text().toStdString(),
              "You were away from 12:04 to 12:50 (0h 45m 2s).");
    EXPECT_EQ(Box().ButtonKeep->text(), "Keep");
    EXPECT_EQ(Box().ButtonDiscard->text(), "Discard");
    EXPECT_EQ(Box().ButtonDiscardAndPause->text(), "Discard and pause");
    EXPECT_EQ(QApplication::activeModalWidget(), &Box());

    // The clock goes on while it waits, and nothing is lost yet.
    Tick(1);
    EXPECT_NEAR(form->List().Sessions().at(0).SessionLength, 3001 * kOneSecond, 1e-6);

    QTest::mouseClick(Box().findChild<QPushButton*>(c.Button), Qt::LeftButton);
    EXPECT_FALSE(Box().isVisible());
    EXPECT_NEAR(Stored(), c.StoredSeconds * kOneSecond, 1e-6) << c.Button;
    EXPECT_EQ(Caption("ButtonPauseContinue"), c.PauseCaption);
    EXPECT_EQ(form->Timer()->isActive(), c.TimerOn);
    EXPECT_EQ(form->Tray().ShowsActive(), c.TimerOn);

    // Counting goes on from the answer.
    Tick(10);
    Click("ButtonBeginEnd");
    EXPECT_NEAR(Stored(), (c.StoredSeconds + (c.TimerOn ? 10 : 0)) * kOneSecond, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Answers, AwayAnswerTest, testing::ValuesIn(kAnswers));

TEST_F(AwayPresenceTest, ARingAtTheReturnBringsTheBoxUpBeforeTheNextTick) {
    idle_->Rings = true;
    Click("ButtonBeginEnd");
    Tick(60);
    Tick(601, false);  // away since 12:01:00; past ten minutes the watch begins
    ASSERT_TRUE(idle_->Rang);
    const int asked = idle_->Questions;
    Tick(300, false);
    EXPECT_EQ(idle_->Questions, asked) << "no question while the watch waits";
    EXPECT_FALSE(Box().isVisible());

    clock.AdvanceSeconds(0.5);
    idle_->Seconds = 0;  // the input
    std::function<void()> rang = std::move(idle_->Rang);
    idle_->Rang = nullptr;
    rang();
    ASSERT_SOON(Box().isVisible());
    EXPECT_EQ(Box().LabelAway->text().toStdString(),
              "You were away from 12:01 to 12:16 (0h 15m 1s).");
}

TEST_F(AwayPresenceTest, HiddenTheClockLooksWhenAnAbsenceCouldBegin) {
    Click("ButtonBeginEnd");
    Tick(60);
    Tick(570, false);  // no input since 12:01:00: away from 12:11:00 at the earliest
    form->hide();
    away_->Tick();
    EXPECT_NEAR(form->Timer()->interval(), 30'001, 2) << "not at the autosave a minute on";
    // Open and no alarm to tell its end: a look every 10 s.
    Tick(31, false);
    ASSERT_TRUE(away_->Watch().Detector().OpenSince());
    EXPECT_LE(form->Timer()->interval(), 10'000);
    Tick(10, false);  // past the autosave: now the 10 s alone
    EXPECT_EQ(form->Timer()->interval(), 10'000);
}

TEST_F(AwayPresenceTest, HiddenWithAlarmsTheClockWakesOnlyForTheAutosaveAtWorkAndAway) {
    idle_->Rings = idle_->RingsAtIdle = true;
    Click("ButtonBeginEnd");
    Tick(60);
    ASSERT_TRUE(idle_->IdleRang) << "the alarm at the threshold is set";
    EXPECT_EQ(idle_->IdleAt, 600);
    const int asked = idle_->Questions;
    form->hide();
    Tick(570, false);  // no input since 12:01:00
    EXPECT_EQ(idle_->Questions, asked) << "no look while the alarm waits";
    EXPECT_GT(form->Timer()->interval(), 30'001) << "not at the threshold: at the autosave";

    // 12:11:00: the idle time reaches ten minutes, and the alarm rings.
    clock.AdvanceSeconds(30);
    idle_->Seconds = 600;
    RingNow(idle_->IdleRang);
    ASSERT_SOON(away_->Watch().Detector().OpenSince());
    ASSERT_TRUE(idle_->Rang) << "the alarm at the return is set";
    EXPECT_GT(form->Timer()->interval(), 10'000) << "no look every 10 s either";

    clock.AdvanceSeconds(299.5);
    idle_->Seconds = 0;  // 12:15:59.5: the input
    RingNow(idle_->Rang);
    ASSERT_SOON(Box().isVisible());
    EXPECT_EQ(Box().LabelAway->text().toStdString(),
              "You were away from 12:01 to 12:15 (0h 14m 59s).");
    EXPECT_TRUE(idle_->IdleRang) << "back at work: the alarm at the threshold again";
}

TEST_F(AwayPresenceTest, HiddenAnIdleTimeThatCannotBeToldWakesNothingMore) {
    Click("ButtonBeginEnd");
    idle_->Seconds.reset();  // the service went away
    for (int i = 0; i < 700; ++i) {
        clock.AdvanceSeconds(1);
        form->TimerTimer();
        away_->Tick();
    }
    form->hide();
    away_->Tick();
    EXPECT_GT(form->Timer()->interval(), 1'000) << "no look that is always due";
}

TEST_F(AwayPresenceTest, ASuspendIsAskedAboutAtWakingAndASecondAbsenceWaitsItsTurn) {
    Click("ButtonBeginEnd");
    Tick(60);
    clock.Suspend(3600);  // asleep; the idle time counts on
    idle_->Seconds = *idle_->Seconds + 3600;
    Tick(1);  // a key pressed to wake it may date from before the wake: not yet
    EXPECT_FALSE(Box().isVisible());
    Tick(1);
    ASSERT_TRUE(Box().isVisible());
    EXPECT_EQ(Box().LabelAway->text().toStdString(),
              "You were away from 12:01 to 13:01 (1h 0m 2s).");
    Tick(20);
    Tick(700, false);
    Tick(1);
    // The first still waits; the second comes after it.
    EXPECT_EQ(Box().LabelAway->text().toStdString(),
              "You were away from 12:01 to 13:01 (1h 0m 2s).");
    QTest::mouseClick(Box().ButtonDiscard, Qt::LeftButton);
    ASSERT_TRUE(Box().isVisible());
    EXPECT_EQ(Box().LabelAway->text().toStdString(),
              "You were away from 13:01 to 13:13 (0h 11m 41s).");
    // Closing the box keeps the time.
    Box().reject();
    EXPECT_FALSE(Box().isVisible());
    Click("ButtonBeginEnd");
    // 4383 s counted, less the 3602 s of the first absence.
    EXPECT_NEAR(Stored(), 781 * kOneSecond, 1e-6);
}

TEST_F(AwayPresenceTest, TheOptionsComeFromTheFileAndTheSettingsDialogWritesThem) {
    dir.Write("options.ini", "[Away]\nAskWhenAway=1\nAwayMinutes=1\n");
    away_.reset();
    auto idle = std::make_unique<HandIdle>();
    idle_ = idle.get();
    away_ = std::make_unique<AwayPresence>(*form, clock, files, dir.Path(), DefaultFormatSettings(),
                                           std::move(idle));
    TOptions expected;
    expected.AwayMinutes = 1;
    EXPECT_EQ(away_->Options(), expected);

    TSettings settings;
    TFormSettings dialog(settings, [] {});
    dialog.SetAwayOptions(away_->Options(), [this] { away_->SaveOptions(); });
    dialog.show();
    EXPECT_TRUE(dialog.CBAskWhenAway->isChecked());
    EXPECT_EQ(dialog.EditAwayMinutes->value(), 1);
    dialog.EditAwayMinutes->selectAll();
    QTest::keyClicks(dialog.EditAwayMinutes, "25");
    QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(dir.Read("options.ini"), "[Away]\nAskWhenAway=1\nAwayMinutes=25\n");

    // Off: the minutes field greys and nothing is asked any more.
    dialog.show();
    QTest::mouseClick(dialog.CBAskWhenAway, Qt::LeftButton);
    EXPECT_FALSE(dialog.EditAwayMinutes->isEnabled());
    QTest::mouseClick(dialog.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(dir.Read("options.ini"), "[Away]\nAskWhenAway=0\nAwayMinutes=25\n");
    Click("ButtonBeginEnd");
    Tick(10);
    Tick(3000, false);
    Tick(1);
    EXPECT_FALSE(Box().isVisible());

    // Cancel changes nothing.
    dialog.show();
    QTest::mouseClick(dialog.CBAskWhenAway, Qt::LeftButton);
    QTest::mouseClick(dialog.ButtonCancel, Qt::LeftButton);
    EXPECT_FALSE(away_->Options().AskWhenAway);
    EXPECT_EQ(dir.Read("options.ini"), "[Away]\nAskWhenAway=0\nAwayMinutes=25\n");
}

}  // namespace
}  // namespace vel::test

namespace vel::test {
namespace {

TEST_F(AwayPresenceTest, TheBoxComesUpWhileTheWindowIsHiddenInTheTrayAndTheTrayWaitsForIt) {
    Click("ButtonBeginEnd");
    form->hide();
    Tick(10);
    Tick(700, false);
    Tick(1);
    ASSERT_TRUE(Box().isVisible());
    EXPECT_FALSE(form->isVisible());
    // The tray's clock commands wait for the answer; showing the window does not.
    form->Tray().RefreshMenu();
    EXPECT_FALSE(form->Tray().ActionBeginEnd->isEnabled());
    EXPECT_FALSE(form->Tray().ActionPauseContinue->isEnabled());
    EXPECT_TRUE(form->Tray().ActionShowHide->isEnabled());
    form->Tray().ActionPauseContinue->trigger();
    EXPECT_TRUE(form->Counter().Counting());
    // So do the commands of the command line, with the reason.
    const CommandReply refused = form->Control().Execute({RequestVerb::Pause, ""});
    EXPECT_EQ(refused.Kind, ReplyKind::Refused);
    EXPECT_EQ(refused.Text, "the away box is open");
    EXPECT_TRUE(form->Counter().Counting());
    form->Tray().ActionShowHide->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(Box().isVisible());
    QTest::mouseClick(Box().ButtonDiscard, Qt::LeftButton);
    form->Tray().RefreshMenu();
    EXPECT_TRUE(form->Tray().ActionPauseContinue->isEnabled());
}

}  // namespace
}  // namespace vel::test
