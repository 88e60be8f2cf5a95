// Closing the window, the end of the desktop session, the tray icon and minimising.
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "platform/ShutdownBlock.h"
#include "platform/SignalWatch.h"
#include "storage/Settings.h"
#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/DesktopSessionEnd.h"
#include "ui/SessionGridView.h"
#include "ui/SignalEnd.h"
#include "ui/TrayPresence.h"

namespace vel::test {
namespace {

// Takes the main form through closing, the end of the desktop session, a termination signal,
// hiding and minimising, and checks what is left on disk, on screen and in the counter. The close
// tests start with Open, begin a second session by a click, move the test clock and call
// TimerTimer by hand, so the stored length of that session tells which moment was saved. Answers
// to boxes are queued before the step that raises them, and faults are switched on after the
// ordinary ticks, so that they hit just the step under test. The tray tests emit the icon's
// activation signal themselves and look at visibility and position.
class MainFormCloseTest : public MainFormTest {
protected:
    // The files have to be in place before CreateShown builds the form that reads them. The
    // settings bytes are taken before the form exists, so the later comparison is with what the
    // test wrote.
    void Open(bool promptOnExit) {
        WriteProject("Alpha", {{kNow - 1, kOneHour}});
        TSettings settings = QuietSettings("Alpha");
        settings.PromptOnExit = promptOnExit ? 1 : 0;
        WriteSettings(settings);
        settingsBefore_ = dir.Read("settings");
        CreateShown();
        form->move(150, 90);  // so that a saved record differs from the one read
    }
    // Compares whole bytes, so a save of equal values would count as unchanged. The move in Open
    // prevents that: QuietSettings stores a left edge of 100, while a save after the move stores
    // 150.
    bool SettingsUnchanged() const { return dir.Read("settings") == settingsBefore_; }
    // The settings file is the bare bytes of a TSettings, so it can be copied straight back. With
    // a wrong size the expectation fails and nothing is copied, which keeps memcpy within the
    // string.
    TSettings StoredSettings() const {
        TSettings stored;
        const std::string bytes = dir.Read("settings");
        EXPECT_EQ(bytes.size(), sizeof stored);
        if (bytes.size() == sizeof stored) std::memcpy(&stored, bytes.data(), sizeof stored);
        return stored;
    }

    // The settings file as the latest Open wrote it; tests that call Open in a loop get a new copy
    // for each case.
    std::string settingsBefore_;
};

TEST_F(MainFormCloseTest, WithoutPromptItClosesAtOnceAndSaves) {
    Open(false);
    Click("ButtonBeginEnd");
    clock.AdvanceSeconds(5);
    form->TimerTimer();
    EXPECT_TRUE(CloseWindow());
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->findChild<QTimer*>("Timer")->isActive());
    const std::vector<TSession> stored = ReadProject("Alpha");
    ASSERT_EQ(stored.size(), 2u);
    // Lengths are stored in days, so the factor 86400 turns them into seconds: one tick after 5 s
    // gives 5.
    EXPECT_NEAR(stored[1].SessionLength * 86400, 5, 1e-3);
    EXPECT_FALSE(SettingsUnchanged());
}

TEST_F(MainFormCloseTest, WithPromptNoKeepsTheWindowAndSavesNothing) {
    Open(true);
    Click("ButtonBeginEnd");
    // Read after the click, so whatever beginning a session writes is already in it and the
    // comparison covers just the tick and the refused close.
    const std::string projectBefore = dir.Read("Alpha.velp");
    clock.AdvanceSeconds(5);
    form->TimerTimer();

    // CloseWindow returns only when the question has been answered, so the answer must be queued
    // first.
    boxes.Answer("ButtonNo");
    EXPECT_FALSE(CloseWindow());
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Title, "Confirm");
    EXPECT_EQ(boxes.Seen()[0].Text, "Are you sure you wish to close the counter?");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(SettingsUnchanged());
    EXPECT_EQ(dir.Read("Alpha.velp"), projectBefore);
    EXPECT_TRUE(form->Counter().Running());
    EXPECT_TRUE(form->findChild<QTimer*>("Timer")->isActive());

    // The same window is closed again: a refusal must not leave the form in a state that blocks a
    // later close.
    boxes.Answer("ButtonYes");
    EXPECT_TRUE(CloseWindow());
    EXPECT_FALSE(SettingsUnchanged());
}

// QueryEndSession hands back the user's answer and has no other effect: even after Yes the form is
// visible and the settings are untouched. The writing is tested through AnswerEndOfDesktopSession.
TEST_F(MainFormCloseTest, EndOfSessionAsksTheQuestionOnly) {
    Open(true);
    boxes.Answer("ButtonNo");
    EXPECT_FALSE(form->QueryEndSession());
    boxes.Answer("ButtonYes");
    EXPECT_TRUE(form->QueryEndSession());
    EXPECT_EQ(boxes.Seen().size(), 2u);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(SettingsUnchanged());
}

// Log-off or shut-down: the question at most once, and what the close step writes,
// before the question where the system does not wait for it (Windows), else after it;
// the window, the list and the clock carry on (the end may be called off).
TEST_F(MainFormCloseTest, EndOfSessionWritesAsTheCloseStepDoes) {
    struct Case {
        const char* what;
        // Given as the last argument of AnswerEndOfDesktopSession. When it is true the files are
        // already written as the question comes, so even a No leaves them written.
        bool writeFirst;
        bool promptOnExit;
        // What the callback returns when leave to ask is sought. With the prompt on and no leave,
        // the session ends without a question and the files are still written.
        bool mayInteract;
        const char* answer;  // nullptr: no question expected
        bool ends;           // the session may end
        bool written;        // the files are written
    };
    // The third row alone leaves the files as they were: the question comes first and is answered
    // No. The last row has the same answer but writes first, so it also refuses the end, yet with
    // the files written.
    const Case cases[] = {
        {"no prompt", false, false, true, nullptr, true, true},
        {"prompt answered Yes", false, true, true, "ButtonYes", true, true},
        {"prompt answered No", false, true, true, "ButtonNo", false, false},
        {"prompt, but the session manager allows no question", false, true, false, nullptr, true,
         true},
        {"written first, no prompt", true, false, true, nullptr, true, true},
        {"written first, prompt answered Yes", true, true, true, "ButtonYes", true, true},
        {"written first, prompt answered No", true, true, true, "ButtonNo", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes both files anew, so each case starts with one stored session and the second one
        // comes from the click below.
        Open(c.promptOnExit);
        Click("ButtonBeginEnd");
        const std::string projectBefore = dir.Read("Alpha.velp");
        clock.AdvanceSeconds(5);
        form->TimerTimer();
        // The clock now stands at 5.5 s, but the last tick saw 5 s. The gap lets the check on the
        // stored length tell a write of the last tick from one that counts up to now.
        clock.AdvanceSeconds(0.5);
        // Drops the boxes of the previous case, so that Names() below lists those of this one.
        boxes.Clear();
        if (c.answer) boxes.Answer(c.answer);

        int interactAsked = 0;
        std::string projectWhenAsked;
        const bool ends = AnswerEndOfDesktopSession(
            *form,
            [&] {
                ++interactAsked;
                // The file is read inside the callback because afterwards both orders look alike
                // on disk; only here can it be seen whether the write came before the question.
                projectWhenAsked = dir.Read("Alpha.velp");
                return c.mayInteract;
            },
            c.writeFirst);

        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(interactAsked, c.promptOnExit ? 1 : 0);  // never asked for without need
        EXPECT_EQ(boxes.Names(),
                  c.answer ? std::vector<std::string>{"ConfirmBox"} : std::vector<std::string>{});
        if (c.promptOnExit) {
            // What was on the disk when the question came.
            EXPECT_EQ(projectWhenAsked == projectBefore, !c.writeFirst);
        }
        if (c.written) {
            const std::vector<TSession> stored = ReadProject("Alpha");
            ASSERT_EQ(stored.size(), 2u);
            EXPECT_NEAR(stored[1].SessionLength * 86400, 5, 1e-3);  // the last tick's length
            EXPECT_FALSE(SettingsUnchanged());
            EXPECT_EQ(StoredSettings().WindowLeft, 150);
            EXPECT_EQ(StoredSettings().LastProject(), "Alpha");
        } else {
            EXPECT_EQ(dir.Read("Alpha.velp"), projectBefore);
            EXPECT_TRUE(SettingsUnchanged());
        }
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->List().SessionCount(), 2);
        EXPECT_TRUE(form->Counter().Counting());
        EXPECT_TRUE(form->findChild<QTimer*>("Timer")->isActive());
        // Destroys this form before the next Open rewrites the same two files.
        form.reset();
    }
}

#ifdef _WIN32
// While the end of the session writes, the system is told why the program holds it up.
TEST_F(MainFormCloseTest, TheEndOfSessionSaysWhyItWaitsWhileItWrites) {
    Open(true);
    Click("ButtonBeginEnd");
    // The reason for holding up the shutdown is kept per native window, so the handle is needed;
    // winId makes Qt create the native window if there is none yet.
    const auto window = static_cast<std::uintptr_t>(form->winId());
    {
        // A trial run finds out whether the system takes a reason at all. Its own scope ends the
        // trial before the real call, so the two do not overlap.
        const ShutdownBlock probe(window, "probe");
        if (!probe.Shown()) GTEST_SKIP() << "this system takes no reason for holding up its end";
    }
    std::vector<std::string> reasons;
    // Samples the reason during each replace, as it is gone again by the time the call returns.
    files.OnReplace = [&](const std::string&) { reasons.push_back(ShutdownBlockReasonOf(window)); };
    // Starts with a text other than the expected empty one, so the test also fails if the callback
    // is never run.
    std::string reasonAtTheQuestion = "not asked";
    boxes.Answer("ButtonYes");
    EXPECT_TRUE(AnswerEndOfDesktopSession(
        *form,
        [&] {
            reasonAtTheQuestion = ShutdownBlockReasonOf(window);
            return true;
        },
        true));
    // The project and the settings (at least), each written while the reason was told,
    // and the reason taken back before the question.
    EXPECT_GE(reasons.size(), 2u);
    for (const std::string& reason : reasons) EXPECT_EQ(reason, kSavingReason);
    EXPECT_EQ(reasonAtTheQuestion, "");
}

#endif

TEST_F(MainFormCloseTest, AFailedWriteAtTheEndOfSessionIsShownAndTheEndGoesOn) {
    Open(false);
    Click("ButtonBeginEnd");
    const std::string projectBefore = dir.Read("Alpha.velp");
    clock.AdvanceSeconds(5);
    form->TimerTimer();
    // Switched on after the click and the tick, so that the failure belongs to the end step.
    files.FailCreates = true;
    // The result is still true: a failed write is reported in one box but does not hold up the end
    // of the session, unlike an ordinary close, which stays open.
    EXPECT_TRUE(AnswerEndOfDesktopSession(*form, [] { return true; }));
    EXPECT_EQ(boxes.Names(), std::vector<std::string>{"ErrorBox"});
    EXPECT_EQ(dir.Read("Alpha.velp"), projectBefore);
    EXPECT_TRUE(SettingsUnchanged());
    EXPECT_TRUE(form->Counter().Counting());
}

#ifndef _WIN32
// A signal that asks the program to end: what the close step writes, up to this
// moment, no question even with the prompt on, then the quit with its status.
TEST_F(MainFormCloseTest, ASignalWritesWithoutTheQuestionAndQuits) {
    const struct {
        const char* What;
        bool FailWrite;
        int Status;
    } cases[] = {{"written", false, 0}, {"the write fails", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The prompt is on, so the absence of a box below is due to the signal path and not to the
        // settings.
        Open(true);
        Click("ButtonBeginEnd");
        const std::string projectBefore = dir.Read("Alpha.velp");
        clock.AdvanceSeconds(5);
        form->TimerTimer();
        clock.AdvanceSeconds(0.5);  // after the last tick
        files.FailCreates = c.FailWrite;

        // Has to exist before the signal is raised, since the default action of SIGTERM would end
        // the test program itself.
        SignalWatch watch;
        std::vector<int> quits;
        QEventLoop loop;
        // Notes the status instead of ending the application. The vector also shows that the quit
        // is asked for exactly once.
        ConnectEndOnSignal(watch, *form, [&](int status) {
            quits.push_back(status);
            loop.quit();
        });
        // A zero timer fires once the loop is running, so the signal comes in while there is a
        // loop to pass it on.
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        // Tied to the loop, so it cannot fire into the next case. If it does fire, quits is empty
        // and the expectation after the loop fails instead of the test hanging.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);  // a watch that never answers
        loop.exec();

        EXPECT_EQ(quits, std::vector<int>{c.Status});
        EXPECT_TRUE(boxes.Seen().empty());
        if (!c.FailWrite) {
            const std::vector<TSession> stored = ReadProject("Alpha");
            ASSERT_EQ(stored.size(), 2u);
            // 5 s up to the tick and 0.5 s after it: this path counts up to the moment of the
            // signal, whereas the end of the desktop session stores the 5 s of the last tick.
            EXPECT_NEAR(stored[1].SessionLength * 86400, 5.5, 1e-3);
            EXPECT_EQ(StoredSettings().WindowLeft, 150);
            EXPECT_EQ(StoredSettings().LastProject(), "Alpha");
        } else {
            EXPECT_EQ(dir.Read("Alpha.velp"), projectBefore);
            EXPECT_TRUE(SettingsUnchanged());
        }
        // The switch belongs to the fixture, not to the form, so it would stay on after the form
        // is gone.
        files.FailCreates = false;
        form.reset();
    }
}
#endif

struct CloseFaultCase {
    const char* What;
    bool FailProjectSave;  // else the settings save fails
};

// googletest finds this overload by the argument's type and prints the name in its messages
// instead of the bytes of the struct.
void PrintTo(const CloseFaultCase& c, std::ostream* out) {
    *out << c.What;
}

class FailedCloseTest : public MainFormCloseTest,
                        public ::testing::WithParamInterface<CloseFaultCase> {};

TEST_P(FailedCloseTest, KeepsTheWindowListAndClockWhole) {
    Open(false);
    Click("ButtonBeginEnd");
    clock.AdvanceSeconds(3);
    form->TimerTimer();
    if (GetParam().FailProjectSave) {
        files.FailCreates = true;
    } else {
        // A directory under the name of the settings file makes that save fail, while the project
        // can still be written.
        std::filesystem::remove(dir.File("settings"));
        std::filesystem::create_directory(dir.File("settings"));
    }

    EXPECT_FALSE(CloseWindow());  // the box's default: stay
    ASSERT_EQ(boxes.Names(), std::vector<std::string>{"CloseFailedBox"});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->List().CurrentProject(), "Alpha");
    EXPECT_EQ(form->List().SessionCount(), 2);
    EXPECT_EQ(form->List().Sessions().size(), 2u);
    EXPECT_TRUE(form->Counter().Running());
    EXPECT_TRUE(form->findChild<QTimer*>("Timer")->isActive());

    // Ticks and saves go on and never shorten the file.
    files.FailCreates = false;
    // Clears the way in both cases: remove also takes an empty directory, and in the project case
    // it deletes the original file. The full record checked at the end must therefore have been
    // written anew.
    std::filesystem::remove(dir.File("settings"));
    clock.AdvanceSeconds(61);
    form->TimerTimer();
    ASSERT_EQ(ReadProject("Alpha").size(), 2u);
    // 3 s before the failed close and 61 s after it make 64. The window has not been closed yet,
    // so the tick itself must have brought this length to the file.
    EXPECT_NEAR(ReadProject("Alpha")[1].SessionLength * 86400, 64, 1e-3);
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(ReadProject("Alpha").size(), 2u);
    EXPECT_EQ(dir.Read("settings").size(), sizeof(TSettings));
}

// A close whose save fails never traps the user: the box says what failed and why,
// and the user stays or quits without saving.
TEST_F(MainFormCloseTest, AFullDiskAtCloseSaysSoAndLetsTheUserQuitWithoutSaving) {
    Open(false);
    Click("ButtonBeginEnd");
    clock.AdvanceSeconds(3);
    form->TimerTimer();
    const std::string projectBefore = dir.Read("Alpha.velp");
    files.WriteBudget = 0;  // the disk is full

    boxes.Answer("ButtonStay");
    EXPECT_FALSE(CloseWindow());
    ASSERT_EQ(boxes.Names(), std::vector<std::string>{"CloseFailedBox"});
    EXPECT_EQ(boxes.Seen()[0].Title, "Veltrum");
    const std::string said =
        "Stream write error.\n" + dir.File("Alpha.velp") + ": No space left on the disk.\n\n";
    // Compares just the beginning: what failed, which file and why. The wording after the blank
    // line may change without breaking the test.
    EXPECT_EQ(boxes.Seen()[0].Text.substr(0, said.size()), said);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Counter().Running());
    EXPECT_TRUE(form->findChild<QTimer*>("Timer")->isActive());

    // Forgets the first box, so that the single name expected below is that of the second close.
    boxes.Clear();
    boxes.Answer("ButtonQuitWithoutSaving");
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(boxes.Names(), std::vector<std::string>{"CloseFailedBox"});
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->findChild<QTimer*>("Timer")->isActive());
    // The earlier content is whole, and nothing else was written.
    EXPECT_EQ(dir.Read("Alpha.velp"), projectBefore);
    // The settings could not have been saved either with a budget of 0; quitting without saving
    // must leave the old record rather than a cut one.
    EXPECT_TRUE(SettingsUnchanged());
}

// Test names may hold letters, digits and underscores but no blanks, so the index is used instead
// of What, giving Case0 and Case1.
INSTANTIATE_TEST_SUITE_P(Faults, FailedCloseTest,
                         ::testing::Values(CloseFaultCase{"project save fails", true},
                                           CloseFaultCase{"settings save fails", false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

struct TrayClickCase {
    QSystemTrayIcon::ActivationReason Reason;
    // True if the first activation hides the shown window, so that the second has to bring it
    // back.
    bool Toggles;
};

void PrintTo(const TrayClickCase& c, std::ostream* out) {
    *out << "reason " << c.Reason;
}

class TrayToggleTest : public MainFormTest, public ::testing::WithParamInterface<TrayClickCase> {};

TEST_P(TrayToggleTest, OnlyALeftClickHidesAndShowsTheWindow) {
    CreateShown();
    const QPoint place = form->pos();
    // The same reason is sent twice. Trigger hides and then shows again; the other reasons leave
    // the window visible both times, so the second visibility check holds for each row.
    emit form->Tray().Icon().activated(GetParam().Reason);
    EXPECT_EQ(form->isVisible(), !GetParam().Toggles);
    emit form->Tray().Icon().activated(GetParam().Reason);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->pos(), place);
    EXPECT_TRUE(boxes.Seen().empty());
}

INSTANTIATE_TEST_SUITE_P(Reasons, TrayToggleTest,
                         ::testing::Values(TrayClickCase{QSystemTrayIcon::Trigger, true},
                                           TrayClickCase{QSystemTrayIcon::DoubleClick, false},
                                           TrayClickCase{QSystemTrayIcon::Context, false},
                                           TrayClickCase{QSystemTrayIcon::MiddleClick, false}));

TEST_F(MainFormTest, MinimisingHidesTheWindowIntoTheTrayAndAClickRestoresIt) {
    CreateShown(true);
    form->showMinimized();
    // Runs the pending events before looking, as the change of window state may reach the form
    // through the event queue.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());

    emit form->Tray().Icon().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form->isVisible());
    // Needed beside the check above, since Qt calls a minimised window visible too.
    EXPECT_FALSE(form->isMinimized());
}

TEST_F(MainFormTest, ATrayClickBringsBackAWindowWhoseScreenWentWhileItWasHidden) {
    CreateShown(true);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    emit form->Tray().Icon().activated(QSystemTrayIcon::Trigger);
    ASSERT_FALSE(form->isVisible());
    // Moved while hidden, to a place 3000 pixels beyond the right edge of the primary screen, so
    // that no part of the title bar can be seen there.
    form->move(screen.right() + 3000, 200);  // where a second screen was

    emit form->Tray().Icon().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form->isVisible());
    // frameGeometry includes the title bar and borders, so the whole frame has to be back on the
    // screen, not just the client area.
    EXPECT_TRUE(screen.contains(form->frameGeometry()));

    // A place that shows the title bar is left as it is.
    emit form->Tray().Icon().activated(QSystemTrayIcon::Trigger);
    // The same round with a reachable place: the third click hid the window, and the fourth must
    // show it at 30, 40 without moving it.
    form->move(30, 40);
    emit form->Tray().Icon().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(form->pos(), QPoint(30, 40));
}

struct TrayAtMinimiseCase {
    const char* What;
    bool AtStart;
    bool AtMinimise;
};

void PrintTo(const TrayAtMinimiseCase& c, std::ostream* out) {
    *out << c.What;
}

class TrayAtMinimiseTest : public MainFormTest,
                           public ::testing::WithParamInterface<TrayAtMinimiseCase> {};

// A panel started after the program (a logon with autostart) brings its tray late;
// one that quits takes it away. What counts is the tray at the moment of minimising.
TEST_P(TrayAtMinimiseTest, MinimisingHidesOnlyWhenATrayIsThereThen) {
    CreateShown(GetParam().AtStart);
    // The form asks for the tray through a callback that reads this field, so setting it is enough
    // to make the tray come or go.
    trayShown = GetParam().AtMinimise;
    form->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->isVisible(), !GetParam().AtMinimise);
    EXPECT_EQ(form->TrayAvailable(), GetParam().AtMinimise);
    // A window that stayed visible must still have been minimised; otherwise ignoring the request
    // altogether would pass.
    if (form->isVisible()) {
        EXPECT_TRUE(form->isMinimized());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Trays, TrayAtMinimiseTest,
    ::testing::Values(TrayAtMinimiseCase{"never a tray", false, false},
                      TrayAtMinimiseCase{"a tray that comes later", false, true},
                      TrayAtMinimiseCase{"a tray that goes away", true, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MainFormTest, AClosedWindowsGridKnowsItsListIsEmpty) {
    WriteProject("Alpha", {{kNow - 2, kOneHour}, {kNow - 1, kOneHour}});
    TSettings settings = QuietSettings("Alpha");
    settings.AllSessions = 1;  // in sight: the grid's view holds every row
    WriteSettings(settings);
    CreateShown();
    auto* grid = form->findChild<SessionGridView*>("GridSessions");
    ASSERT_EQ(grid->RowCount(), 2);
    ASSERT_TRUE(CloseWindow());
    EXPECT_EQ(form->List().SessionCount(), 0);
    // The model keeps one row even for an empty list, so after the close the grid must report 1,
    // neither 0 nor the 2 from before.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->RowCount(), grid->model()->rowCount());
}

TEST_F(MainFormTest, DestroyingTheWindowRemovesTheTrayIcon) {
    Create();
    // A QPointer turns null when its object is destroyed, so the check needs no access to the
    // freed tray.
    QPointer<TrayPresence> tray = &form->Tray();
    form.reset();
    EXPECT_TRUE(tray.isNull());
}

}  // namespace
}  // namespace vel::test
