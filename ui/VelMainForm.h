#pragma once
// The main window: the view of the projects, the session counter, the status panel
// and, widened, the grid of the open project's sessions. It owns the commands' home
// (control/: the session list, the clock, the settings record and every command) and
// the tray icon for the whole run; its buttons trigger the commands' actions, and it
// answers the questions the commands ask.

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "control/CloseStep.h"
#include "control/CommandView.h"
#include "control/ProjectCommands.h"
#include "control/SessionControl.h"
#include "control/SessionEditCommands.h"
#include "control/WindowSettings.h"
#include "core/Session.h"
#include "core/SessionCounter.h"
#include "core/SessionList.h"
#include "core/TimeRecordsView.h"
#include "platform/Autostart.h"
#include "platform/DateTime.h"
#include "platform/FileSystem.h"
#include "platform/FormatSettings.h"
#include "storage/Settings.h"
#include "storage/StartupRead.h"
#include "ui/MainFormDialogs.h"
#include "ui/MainFormPlacement.h"

class QAction;
class QPushButton;
class QTextEdit;
class QTimer;

namespace vel {

class SessionGridModel;
class SessionGridView;
class SessionGridMenu;
class NoteDialog;
class ProjectListView;
class MainFormGrid;
class MainFormPanel;
class TrayPresence;
class TFormAbout;
class TFormProjectName;
class TFormSession;
class TFormSettings;

// What the window runs on; tests hand in a temporary folder, a fake clock and a
// fake autostart store.
struct MainFormServices {
    FileSystem& Files;
    const vel::Clock& Clock;
    AutostartStore& Autostart;
    std::string AppDir;          // with its trailing separator; all files lie in it
    std::string ExecutablePath;  // what the autostart entry starts
    FormatSettings Formats;
    // Asked at start and at each minimising: a panel started after the program
    // brings its tray later. False: minimising never hides the window.
    std::function<bool()> TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // The creation's reads done ahead (the listing, the settings, the last project),
    // taken during the creation; null: the creation reads them itself.
    StartupRead* ReadAhead = nullptr;
};

class TMainForm final : public QMainWindow,
                        public TimeRecordsView,
                        private ControlHost,
                        private CommandView {
    Q_OBJECT

public:
    static constexpr int kCompactWidth = 245;
    static constexpr int kFullWidth = 489;
    static constexpr int kClientHeight = 313;
    static constexpr int kLayoutLeft = 384;
    static constexpr int kLayoutTop = 136;

    // Builds the window and runs its creation steps. An error while reading the
    // settings or the last project is shown at once, with the tray icon added, and
    // the window keeps its layout's place at the compact width. Otherwise the
    // tray icon waits for Tray().Add() or Tray().AddAfterFirstExpose().
    explicit TMainForm(MainFormServices services, QWidget* parent = nullptr);
    // Removes the tray icon.
    ~TMainForm() override;

    // The program start creates the dialogs after the window and hands them over.
    void SetDialogs(TFormProjectName& projectName, TFormSession& session, TFormAbout& about,
                    TFormSettings& settings);
    void SetDialogs(std::unique_ptr<MainFormDialogs> dialogs);

    TSettings& Settings() { return settings_.Record(); }
    // WindowSettings::SaveSettings with this window's place and width.
    void SaveSettings() { settings_.SaveSettings(WindowPlaceNow()); }
    // CloseStep::SaveProjectAndSettings.
    void SaveProjectAndSettings() { close_.SaveProjectAndSettings(); }
    bool ProjectExists(const std::string& name) const;
    // Why the folder cannot hold that name; empty when it can (ProjectDirectory::NameRefusal).
    std::string ProjectNameRefusal(const std::string& name) const;

    const SessionList& List() const { return list_; }
    const SessionCounter& Counter() const { return counter_; }
    SessionCounter& Counter() { return counter_; }
    // The clock's commands, which the buttons, the menus and the tray trigger.
    SessionControl& Control() { return control_; }
    // The one-second timer; others may look at the clock after each of its ticks.
    QTimer* Timer() const { return control_.Timer(); }
    // Shows the window restored and in front, a dialog that waits on it in front of it.
    void BringToFront();
    // Captions, icon and the running row follow the clock after it changed elsewhere.
    void ShowClockState();
    int ClientWidth() const;
    // The status panel's rich text as last built.
    const std::string& StatusRtf() const;
    TrayPresence& Tray() { return *tray_; }
    // Whether a tray is there now to bring a hidden window back.
    bool TrayAvailable() const;

    // Views: they redraw from the state and never change it.
    void UpdateInfo() override;
    void UpdateButtons() override;
    void FillSessionGrid() override;
    void ShowTickedSession(int index) override;
    void NotesLeftOut(const std::string& message) override;
    void NoteChanged(int index) override;
    void FillProjectList() override;
    void UpdateIcon() override;

    // The timer's handler. It returns at once even when the tick fails: the error
    // box waits in a call of its own, so the timer goes on firing meanwhile.
    void TimerTimer();
    // The close confirmation alone, as the end of the desktop session asks it.
    bool QueryEndSession() { return close_.QueryEndSession(); }

signals:
    // The close step succeeded: the program may end.
    void formClosed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildLayout();
    // The tray menu's commands and what its menu and tip show.
    void TrayCommands();
    void FormCreate();
    // Applies the settings read: the last project chosen and opened, the place, the width.
    void LoadSettings();
    // Centred on the primary screen at the present width, and once more when the frame is known.
    void CentreAsAtFirstStart();
    void SetClientWidth(int width);
    // Hidden, the views wait: the panel and the grid are brought up to date here
    // when the window shows and when the grid comes into sight.
    void CatchUpView();
    bool GridInSight() const;
    // Centres once more when the window manager's frame has become known.
    void RecentreWithFrame();
    void ShowErrorBoxLater(std::string message);

    // What the commands ask of the window.
    void RunGuarded(const std::function<void()>& step) override;
    void ShowErrorLater(std::exception_ptr error) override;
    void Ticked() override;
    bool WindowShown() const override { return isVisible(); }
    void ToggleWindow() override { WMTrayIcon(); }
    void ShowReport() override;
    void Quit() override { close(); }
    bool TipKeptByHost() const override;
    void AskNote(int index) override;
    std::string Refusal() const override;
    void ProjectOpened() override { SelectOpenProjectRow(); }
    void ShowWindow() override { BringToFront(); }
    std::string CloseWithoutQuestion() override;

    // What the project, session and close commands ask of the window.
    bool AskProjectName(const std::string& text, std::string& name) override;
    bool AskNewSession(TSession& session) override;
    bool AskEditedSession(const TSession& shown, TSession& session) override;
    bool AskNoteText(const std::string& note, std::string& text) override;
    bool Confirm(const std::string& question) override;
    bool QuitWithoutSaving(std::exception_ptr failure) override;
    std::optional<std::string> SelectedProject() const override;
    int SelectedSession() const override;
    WindowPlace WindowPlaceNow() const override;

    // The user's choice in the project list opens it; a project that fails to open
    // leaves the earlier one open and selected.
    void OpenChosenProject();
    void ButtonMoreLessClick();
    void MainMenuClick(QAction* sender);
    void WMTrayIcon();
    void AppMinimize();

    // Selects the open project's row, or none when no project is open.
    void SelectOpenProjectRow();

    MainFormServices services_;
    StartupRead* readAhead_ = nullptr;  // services_.ReadAhead while the creation runs
    SessionControl control_;            // the list, the counter and the timer
    SessionList& list_;
    SessionCounter& counter_;
    WindowSettings settings_;
    ProjectCommands projectCommands_;
    SessionEditCommands sessionCommands_;
    CloseStep close_;
    std::unique_ptr<MainFormDialogs> dialogs_;
    std::unique_ptr<MainFormPanel> panel_;

    TrayPresence* tray_ = nullptr;
    SessionGridModel* gridModel_ = nullptr;
    std::unique_ptr<MainFormGrid> grid_;
    QWidget* client_ = nullptr;
    ProjectListView* projectList_ = nullptr;
    QPushButton* buttonNewProject_ = nullptr;
    QPushButton* buttonDeleteProject_ = nullptr;
    QPushButton* buttonRenameProject_ = nullptr;
    QPushButton* buttonBeginEnd_ = nullptr;
    QPushButton* buttonPauseContinue_ = nullptr;
    QTextEdit* richEdit_ = nullptr;
    QPushButton* buttonMoreLess_ = nullptr;
    SessionGridView* gridSessions_ = nullptr;
    SessionGridMenu* gridMenu_ = nullptr;
    NoteDialog* noteDialog_ = nullptr;  // made when first asked for
    QPushButton* buttonAddSession_ = nullptr;
    QPushButton* buttonRemoveSession_ = nullptr;
    QPushButton* buttonEditSession_ = nullptr;
    QAction* mainMenuSettings_ = nullptr;
    QAction* mainMenuAbout_ = nullptr;

    bool minimiseHides_ = false;  // set at the end of creation
    CentringAfterShow centring_;
};

}  // namespace vel
