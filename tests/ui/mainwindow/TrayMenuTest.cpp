// The tray icon's menu and tip follow the clock and the window, and its commands
// are the window's own.
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/TrayPresence.h"

namespace vel::test {
namespace {

// Runs the tray menu against a real main window with the project Alpha open. The actions are
// triggered directly, and the results are read from the window, its counter and the saved project
// as well as from the menu and the tip.
class TrayMenuTest : public MainFormTest {
protected:
    // The project and the settings naming it are written before the window is created, so that it
    // starts with Alpha open.
    void SetUp() override {
        WriteProject("Alpha", {});
        WriteSettings(QuietSettings("Alpha"));
        CreateShown();
    }
    TrayPresence& Tray() { return form->Tray(); }
    std::string Text(QAction* action) { return action->text().toStdString(); }
    std::string Tip() { return Tray().Icon().toolTip().toStdString(); }
};

TEST_F(TrayMenuTest, CaptionsStatesAndTipFollowTheClock) {
    // No menu is opened here, so the test calls RefreshMenu itself before it reads captions and
    // enabled states.
    Tray().RefreshMenu();
    EXPECT_EQ(Text(Tray().ActionBeginEnd), "Begin new session");
    EXPECT_TRUE(Tray().ActionBeginEnd->isEnabled());
    EXPECT_EQ(Text(Tray().ActionPauseContinue), "Pause");
    EXPECT_FALSE(Tray().ActionPauseContinue->isEnabled());
    EXPECT_EQ(Text(Tray().ActionShowHide), "Hide");
    EXPECT_EQ(Text(Tray().ActionQuit), "Quit");
    EXPECT_EQ(Tip(), "Veltrum\nProject: Alpha");

    // The counter starts and the window's own button changes its caption too, which shows that
    // menu and button share one command.
    Tray().ActionBeginEnd->trigger();
    EXPECT_TRUE(form->Counter().Counting());
    EXPECT_EQ(Caption("ButtonBeginEnd"), "&End session");
    // The test clock moves only when told to, and TimerTimer stands for the tick that notices it:
    // 65 seconds read as 0h 1m 5s.
    clock.AdvanceSeconds(65);
    form->TimerTimer();
    Tray().RefreshMenu();
    EXPECT_EQ(Text(Tray().ActionBeginEnd), "End session");
    EXPECT_EQ(Tip(), "Veltrum\nProject: Alpha\nCounting: 0h 1m 5s");

    Tray().ActionPauseContinue->trigger();
    EXPECT_TRUE(form->Counter().Paused());
    EXPECT_EQ(Caption("ButtonPauseContinue"), "&Continue");
    Tray().RefreshMenu();
    EXPECT_EQ(Text(Tray().ActionPauseContinue), "Continue");
    EXPECT_EQ(Tip(), "Veltrum\nProject: Alpha\nPaused at 0h 1m 5s");
    Tray().ActionPauseContinue->trigger();
    EXPECT_TRUE(form->Counter().Counting());

    Tray().ActionBeginEnd->trigger();
    EXPECT_FALSE(form->Counter().Running());
    EXPECT_EQ(ReadProject("Alpha").size(), 1u);
    // Read without another RefreshMenu: ending the session has to renew the tip by itself.
    EXPECT_EQ(Tip(), "Veltrum\nProject: Alpha");
}

TEST_F(TrayMenuTest, ShowHideTogglesTheWindowAndQuitClosesAsTheCloseBoxDoes) {
    Tray().ActionShowHide->trigger();
    EXPECT_FALSE(form->isVisible());
    Tray().RefreshMenu();
    EXPECT_EQ(Text(Tray().ActionShowHide), "Show");
    Tray().ActionShowHide->trigger();
    EXPECT_TRUE(form->isVisible());

    Tray().ActionBeginEnd->trigger();
    clock.AdvanceSeconds(3);
    form->TimerTimer();
    // Quitting has to work from the hidden window too, the state in which the tray is the way to
    // reach it.
    form->hide();
    QSignalSpy closed(form.get(), &TMainForm::formClosed);
    Tray().ActionQuit->trigger();
    EXPECT_EQ(closed.count(), 1);
    // The close step saved the running session.
    ASSERT_EQ(ReadProject("Alpha").size(), 1u);
    // The three seconds the clock was advanced, compared with a tolerance because the length is a
    // floating-point value.
    EXPECT_NEAR(ReadProject("Alpha")[0].SessionLength, 3 * kOneSecond, 1e-6);
}

TEST_F(TrayMenuTest, WithoutAProjectOnlyShowAndQuitAreOffered) {
    // SetUp has already made a window with Alpha open. It is destroyed first, so that the settings
    // without a project are read by a new one.
    form.reset();
    WriteSettings(QuietSettings());
    CreateShown();
    Tray().RefreshMenu();
    EXPECT_FALSE(Tray().ActionBeginEnd->isEnabled());
    EXPECT_FALSE(Tray().ActionPauseContinue->isEnabled());
    EXPECT_TRUE(Tray().ActionShowHide->isEnabled());
    EXPECT_TRUE(Tray().ActionQuit->isEnabled());
    EXPECT_EQ(Tip(), "Veltrum");
}

}  // namespace
}  // namespace vel::test
