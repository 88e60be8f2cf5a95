// The tray icon's menu and tip follow the clock and the window, and its commands
// are the window's own.
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <chrono>
#include <filesystem>

#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/TrayPresence.h"

namespace vel::test {
namespace {

class TrayMenuTest : public MainFormTest {
protected:
    // The project file and the settings naming it are written before the form is created, so the
    // form comes up with Alpha open and no session running.
    void SetUp() override {
        WriteProject("Alpha", {});
        WriteSettings(QuietSettings("Alpha"));
        CreateShown();
    }
    // Asked of the form on each call and not kept, as a test may destroy the form and create
    // another; a stored reference would then point into the old one.
    TrayPresence& Tray() { return form->Tray(); }
    std::string Text(QAction* action) { return action->text().toStdString(); }
    std::string Tip() { return Tray().Icon().toolTip().toStdString(); }
};

TEST_F(TrayMenuTest, CaptionsStatesAndTipFollowTheClock) {
    Tray().RefreshMenu();
    EXPECT_EQ(Text(Tray().ActionBeginEnd), "Begin new session");
    EXPECT_TRUE(Tray().ActionBeginEnd->isEnabled());
    EXPECT_EQ(Text(Tray().ActionPauseContinue), "Pause");
    EXPECT_FALSE(Tray().ActionPauseContinue->isEnabled());
    EXPECT_EQ(Text(Tray().ActionShowHide), "Hide");
    EXPECT_EQ(Text(Tray().ActionQuit), "Quit");
    EXPECT_EQ(Tip(), "Veltrum\nProject: Alpha");

    // The command reaches the window's own clock: the counter starts and the window's button
    // changes its caption. The button keeps a mnemonic ampersand ("&End session") that the menu's
    // caption lacks.
    Tray().ActionBeginEnd->trigger();
    EXPECT_TRUE(form->Counter().Counting());
    EXPECT_EQ(Caption("ButtonBeginEnd"), "&End session");
    // 65 seconds make the 0h 1m 5s of the tip. The tick is delivered by hand, and the captions are
    // renewed by RefreshMenu before they are read.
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
    // Read without another RefreshMenu: ending the session has already taken the counting line out
    // of the tip.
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
    form->hide();
    // The spy starts after the window is hidden, so its one count belongs to Quit alone and shows
    // that a hidden window closes through the same step.
    QSignalSpy closed(form.get(), &TMainForm::formClosed);
    Tray().ActionQuit->trigger();
    EXPECT_EQ(closed.count(), 1);
    // The close step saved the running session.
    ASSERT_EQ(ReadProject("Alpha").size(), 1u);
    EXPECT_NEAR(ReadProject("Alpha")[0].SessionLength, 3 * kOneSecond, 1e-6);
}

TEST_F(TrayMenuTest, WithoutAProjectOnlyShowAndQuitAreOffered) {
    // The form made by SetUp goes first; the next one starts from settings that name no project,
    // which leaves the clock commands nothing to act on.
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

// The tray's project menu: "Begin in" while idle, "Switch to" while a session runs,
// the chosen project begun as the command line's begin does.
class TrayProjectsTest : public MainFormTest {
protected:
    TrayPresence& Tray() { return form->Tray(); }
    // The submenu as it is about to show, its items' captions.
    std::vector<std::string> Offered() {
        // No menu is popped up: emitting the signal runs the handlers connected to it, and the
        // items are read only afterwards.
        emit Tray().Projects().aboutToShow();
        std::vector<std::string> captions;
        for (QAction* action : Tray().Projects().actions()) {
            if (!action->isSeparator()) captions.push_back(action->text().toStdString());
        }
        return captions;
    }
    // Captions are compared as the menu holds them, so a project with an ampersand is chosen by
    // its doubled form, "Gamma && Co". The loop returns at the first match, and a caption not
    // found fails the test instead of passing unnoticed.
    void Choose(const std::string& caption) {
        emit Tray().Projects().aboutToShow();
        for (QAction* action : Tray().Projects().actions()) {
            if (action->text().toStdString() == caption) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no item " << caption;
    }
    // The project file's last write this many minutes ago.
    void WrittenMinutesAgo(const std::string& name, int minutes) {
        std::filesystem::last_write_time(
            dir.File(name + ".velp"),
            std::filesystem::file_time_type::clock::now() - std::chrono::minutes(minutes));
    }
};

TEST_F(TrayProjectsTest, BeginInWhileIdleSwitchToWhileRunningAndTheChoiceSwitches) {
    WriteProject("Beta", {});
    WriteProject("Alpha", {});
    WriteProject("Gamma & Co", {});
    WriteSettings(QuietSettings("Alpha"));
    CreateShown();
    Tray().RefreshMenu();
    EXPECT_EQ(Tray().ActionProjects->text(), "Begin in");
    // The files were written as Beta, Alpha, Gamma, but the items come by name. A menu reads a
    // single ampersand as a mnemonic, so the one in the name is doubled.
    EXPECT_EQ(Offered(), (std::vector<std::string>{"Alpha", "Beta", "Gamma && Co"}));

    Choose("Beta");
    EXPECT_EQ(form->List().CurrentProject(), "Beta");
    EXPECT_TRUE(form->Counter().Counting());
    clock.AdvanceSeconds(4);
    form->TimerTimer();
    Tray().RefreshMenu();
    EXPECT_EQ(Tray().ActionProjects->text(), "Switch to");
    // The running project is not offered.
    EXPECT_EQ(Offered(), (std::vector<std::string>{"Alpha", "Gamma && Co"}));

    // Choosing another project while counting ends the running session first: Beta's file gets its
    // 4 seconds, and Gamma's file already holds the session just begun.
    Choose("Gamma && Co");
    EXPECT_EQ(form->List().CurrentProject(), "Gamma & Co");
    EXPECT_TRUE(form->Counter().Counting());
    ASSERT_EQ(ReadProject("Beta").size(), 1u);
    EXPECT_NEAR(ReadProject("Beta")[0].SessionLength, 4 * kOneSecond, 1e-6);
    EXPECT_EQ(Caption("ButtonBeginEnd"), "&End session");
    EXPECT_EQ(ReadProject("Gamma & Co").size(), 1u);
}

TEST_F(TrayProjectsTest, ALongListShowsTheFifteenMostRecentThenMoreOpensTheWindow) {
    for (int i = 0; i < 20; ++i) {
        const std::string name = "P" + std::to_string(10 + i);
        WriteProject(name, {});
        // P10 written longest ago, P29 last.
        WrittenMinutesAgo(name, 100 - i);
    }
    WriteSettings(QuietSettings());
    CreateShown();
    std::vector<std::string> want;
    // Ages run from 100 minutes for P10 down to 81 for P29, so the fifteen newest are P15 (95
    // minutes) to P29. They are listed by name, not by age.
    for (int i = 15; i < 30; ++i) want.push_back("P" + std::to_string(i));
    want.push_back("More\u2026");
    EXPECT_EQ(Offered(), want);
    form->hide();
    Choose("More\u2026");
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Counter().Running());
}

TEST_F(TrayProjectsTest, WhileADialogWaitsTheMenuWaitsToo) {
    WriteProject("Alpha", {});
    WriteSettings(QuietSettings());
    CreateShown();
    // Both flags start at the value that would fail or prove nothing: if the callback did not run,
    // enabled would still be true and the test would fail.
    bool enabled = true;
    bool begun = false;
    // Set up before exec, which blocks until the box closes. Choose triggers the item directly,
    // past the disabled entry above it, so the item too must begin nothing while the box is open.
    boxes.Then([&](QWidget* box) {
        Tray().RefreshMenu();
        enabled = Tray().ActionProjects->isEnabled();
        Choose("Alpha");
        begun = form->Counter().Running();
        box->close();
    });
    QMessageBox box(QMessageBox::Information, "Veltrum", "waiting", QMessageBox::Ok, form.get());
    box.exec();
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(begun);
}

}  // namespace
}  // namespace vel::test
