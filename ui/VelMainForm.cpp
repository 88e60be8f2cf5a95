#include "ui/VelMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

#include "core/DurationText.h"
#include "report/LiveSession.h"
#include "ui/AccessibleNames.h"
#include "ui/ActionButton.h"
#include "ui/CloseFailureBox.h"
#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"
#include "ui/MainFormGrid.h"
#include "ui/MainFormPanel.h"
#include "ui/MainFormParts.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalResult.h"
#include "ui/NoteDialog.h"
#include "ui/ProjectListView.h"
#include "ui/SessionGridMenu.h"
#include "ui/SessionGridModel.h"
#include "ui/SessionGridView.h"
#include "ui/StatusPanelAccessible.h"
#include "ui/TrayPresence.h"
#include "ui/WindowStyle.h"
#include "ui/report/ReportWindow.h"

namespace vel {

namespace {

constexpr const char* kMoreCaption = "&All sessions >>";
constexpr const char* kLessCaption = "&All sessions <<";
constexpr int kProjectItemHeight = 13;
// The tray's project menu beyond this many: the most recent, then "More...".
constexpr std::size_t kMostTrayProjects = 15;
constexpr int kGridRowHeight = 20;
constexpr int kSmallestPanelPixels = 8;
constexpr int kProjectParagraph = 0;  // elided rather than shrunk for

// What the error box says for a failure caught elsewhere.
std::string FailureMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return ExceptionMessage(e);
    } catch (...) {
        return "Unknown error";
    }
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top,
                        int width) {
    auto* button =
        Place(new QPushButton(QString::fromLatin1(caption), parent), name, left, top, width, 25);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TMainForm::TMainForm(MainFormServices services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      control_(services_.Files, services_.Clock, services_.AppDir, this),
      list_(control_.List()),
      counter_(control_.Counter()),
      settings_(list_, services_.Files, services_.AppDir, services_.Autostart,
                services_.ExecutablePath),
      projectCommands_(control_, *this, services_.Files, services_.AppDir),
      sessionCommands_(control_, *this),
      close_(control_, settings_, *this) {
    readAhead_ = services_.ReadAhead;
    BuildLayout();
    control_.SetView(this);
    control_.SetHost(this);
    // Not shown yet: a start hidden in the tray is never shown at all.
    control_.SetWindowHidden(true);
    // Before any window shows; the rest of the creation is skipped.
    bool created = false;
    Guarded([&] {
        try {
            FormCreate();
        } catch (...) {
            // The icon is in the tray while the error box waits, as the window's way back.
            if (tray_) tray_->Add();
            throw;
        }
        created = true;
    });
    readAhead_ = nullptr;
    // A last project that failed to open is not left highlighted.
    if (!created) SelectOpenProjectRow();
}

TMainForm::~TMainForm() {
    // FormDestroy: the icon leaves the tray with its owner.
    delete tray_;
    tray_ = nullptr;
    control_.SetView(nullptr);
    control_.SetHost(nullptr);
}

void TMainForm::BuildLayout() {
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    ApplyFormStyle(this);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Client"));
    setCentralWidget(client_);
    client_->setFixedSize(kCompactWidth, kClientHeight);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Place(new QLabel(QStringLiteral("Projects"), client_), "LabelProjects", 4, 4, 237, 13);

    projectList_ =
        Place(new ProjectListView(kProjectItemHeight, client_), "ProjectList", 4, 20, 237, 117);
    ConnectGuarded(projectList_, &ProjectListView::chosen, this, &TMainForm::OpenChosenProject);
    // The list is offered as its command is.
    QAction* openProject = control_.ActionOf(Command::OpenProject);
    projectList_->setEnabled(openProject->isEnabled());
    connect(openProject, &QAction::changed, projectList_,
            [this, openProject] { projectList_->setEnabled(openProject->isEnabled()); });

    // The command buttons show and trigger the controller's actions.
    const auto commandButton = [this](const char* name, Command command, int left, int top,
                                      int width) {
        QPushButton* button = MakeButton(client_, name, "", left, top, width);
        FollowAction(*button, *control_.ActionOf(command));
        return button;
    };
    buttonNewProject_ = commandButton("ButtonNewProject", Command::NewProject, 4, 144, 77);
    buttonDeleteProject_ =
        commandButton("ButtonDeleteProject", Command::DeleteProject, 84, 144, 77);
    buttonRenameProject_ =
        commandButton("ButtonRenameProject", Command::RenameProject, 164, 144, 77);
    Place(new TopLineBevel(client_), "Bevel", 4, 176, 237, 9);
    buttonBeginEnd_ = commandButton("ButtonBeginEnd", Command::BeginEnd, 4, 184, 117);
    buttonPauseContinue_ =
        commandButton("ButtonPauseContinue", Command::PauseContinue, 124, 184, 117);

    richEdit_ = Place(new QTextEdit(client_), "RichEdit", 4, 216, 237, 65);
    SetUpStatusPanelEdit(*richEdit_);
    panel_ = std::make_unique<MainFormPanel>(*richEdit_, FormFont(), kSmallestPanelPixels,
                                             kProjectParagraph, list_, counter_, services_.Formats);

    buttonMoreLess_ = MakeButton(client_, "ButtonMoreLess", kMoreCaption, 124, 284, 117);

    Place(new QLabel(QStringLiteral("Previous sessions"), client_), "LabelPreviousSessions", 248, 4,
          237, 13);

    gridModel_ = new SessionGridModel(list_, services_.Formats, this);
    gridSessions_ = Place(new SessionGridView(client_), "GridSessions", 248, 20, 237, 257);
    SetUpSessionGrid(*gridSessions_, *gridModel_, kGridRowHeight);
    grid_ = std::make_unique<MainFormGrid>(*gridSessions_, *gridModel_, list_);

    gridMenu_ = new SessionGridMenu(
        *gridSessions_, [this] { return list_.SessionCount(); },
        [this](int row) { RunGuarded([this, row] { AskNote(row); }); });

    buttonAddSession_ = commandButton("ButtonAddSession", Command::AddSession, 248, 284, 77);
    buttonRemoveSession_ =
        commandButton("ButtonRemoveSession", Command::RemoveSession, 328, 284, 77);
    buttonEditSession_ = commandButton("ButtonEditSession", Command::EditSession, 408, 284, 77);

    QWidget::setTabOrder(projectList_, buttonNewProject_);
    QWidget::setTabOrder(buttonNewProject_, buttonDeleteProject_);
    QWidget::setTabOrder(buttonDeleteProject_, buttonRenameProject_);
    QWidget::setTabOrder(buttonRenameProject_, buttonBeginEnd_);
    QWidget::setTabOrder(buttonBeginEnd_, buttonPauseContinue_);
    QWidget::setTabOrder(buttonPauseContinue_, buttonMoreLess_);
    QWidget::setTabOrder(buttonMoreLess_, gridSessions_);
    QWidget::setTabOrder(gridSessions_, buttonAddSession_);
    QWidget::setTabOrder(buttonAddSession_, buttonRemoveSession_);
    QWidget::setTabOrder(buttonRemoveSession_, buttonEditSession_);

    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    mainMenuSettings_ = menuBar()->addAction(QStringLiteral("&Settings"));
    mainMenuSettings_->setObjectName(QStringLiteral("MainMenuSettings"));
    menuBar()->addAction(control_.ActionReport());
    mainMenuAbout_ = menuBar()->addAction(QStringLiteral("About..."));
    mainMenuAbout_->setObjectName(QStringLiteral("MainMenuAbout"));
    for (QAction* action : {mainMenuSettings_, mainMenuAbout_}) {
        ConnectGuarded(action, &QAction::triggered, this,
                       [this, action] { MainMenuClick(action); });
    }

    ConnectGuarded(buttonMoreLess_, &QPushButton::clicked, this, &TMainForm::ButtonMoreLessClick);

    NameControls(*client_);
    MakeStatusPanelAccessible(*richEdit_, services_.Clock);

    // The place stored with the layout, until the settings say otherwise.
    move(kLayoutLeft, kLayoutTop);
}

void TMainForm::FormCreate() {
    // AppDir came with the services; the list, directory and settings hold it.
    tray_ = new TrayPresence(this);
    ConnectGuarded(tray_, &TrayPresence::toggleWindowRequested, this, &TMainForm::WMTrayIcon);
    TrayCommands();
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    SetClientWidth(kCompactWidth);

    SizeSessionGridColumns(*gridSessions_, services_.Formats);

    // Running, Paused and the open project start cleared with their objects.
    FillProjectList();
    UpdateInfo();
    UpdateButtons();
    UpdateIcon();
    minimiseHides_ = true;
    LoadSettings();
}

void TMainForm::SetDialogs(TFormProjectName& projectName, TFormSession& session, TFormAbout& about,
                           TFormSettings& settings) {
    dialogs_ = ProgramDialogs(projectName, session, about, settings);
}

void TMainForm::SetDialogs(std::unique_ptr<MainFormDialogs> dialogs) {
    dialogs_ = std::move(dialogs);
}

bool TMainForm::ProjectExists(const std::string& name) const {
    return projectCommands_.Directory().ProjectExists(name);
}

std::string TMainForm::ProjectNameRefusal(const std::string& name) const {
    return projectCommands_.Directory().NameRefusal(name);
}

int TMainForm::ClientWidth() const {
    return client_->width();
}

void TMainForm::SetClientWidth(int width) {
    client_->setFixedWidth(width);
    // Folded, the grid and its buttons are out of sight, and hidden too: no key
    // reaches them, and Tab goes round the left column alone.
    for (QWidget* control : std::initializer_list<QWidget*>{
             gridSessions_, buttonAddSession_, buttonRemoveSession_, buttonEditSession_}) {
        control->setVisible(width == kFullWidth);
    }
    layout()->activate();
    CatchUpView();
}

bool TMainForm::GridInSight() const {
    return isVisible() && ClientWidth() == kFullWidth;
}

void TMainForm::CatchUpView() {
    if (!isVisible()) return;
    panel_->CatchUp();
    if (GridInSight()) grid_->CatchUp();
}

// --- Settings ---

void TMainForm::LoadSettings() {
    settings_.Read(readAhead_);
    const TSettings& settings = settings_.Record();

    const std::vector<std::string> names = projectList_->Names();
    if (const int row = FindLastProject(names, settings.LastProject()); row >= 0) {
        projectList_->ChooseRow(row);
        projectCommands_.OpenAtStart(names[static_cast<std::size_t>(row)], readAhead_);
    }

    const QPoint stored(settings.WindowLeft, settings.WindowTop);
    const int widening = (settings.AllSessions ? kFullWidth : kCompactWidth) - ClientWidth();
    // A place where the title bar would not be whole on a screen (a screen unplugged, a
    // damaged record) leaves the window out of reach: it goes where a first start puts it.
    if ((stored.x() < 0 && stored.y() < 0) || !ShowsTitleBarAt(*this, stored, widening)) {
        CentreAsAtFirstStart();
    } else {
        move(stored);
    }

    if (settings.AllSessions) {
        SetClientWidth(kFullWidth);
        buttonMoreLess_->setText(QString::fromLatin1(kLessCaption));
    } else {
        SetClientWidth(kCompactWidth);
        buttonMoreLess_->setText(QString::fromLatin1(kMoreCaption));
    }
}

void TMainForm::CentreAsAtFirstStart() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 0, 0);
    move(CentredOn(area, frameGeometry().size()));
    // Before the first show the frame may not be known yet.
    centring_.Centred(area, pos(), size());
}

WindowPlace TMainForm::WindowPlaceNow() const {
    return {x(), y(), ClientWidth() == kFullWidth};
}

// --- Views ---

const std::string& TMainForm::StatusRtf() const {
    return panel_->Rtf();
}

void TMainForm::UpdateInfo() {
    // What shows these values outside the window (a tray tip) is refreshed here,
    // hidden or not; keep it as cheap as a tick of the hidden window should be.
    panel_->Changed(isVisible());
}

void TMainForm::UpdateButtons() {
    // The buttons and the list follow their actions.
    control_.RefreshCommands();
}

void TMainForm::FillSessionGrid() {
    if (!grid_->Refill(GridInSight())) return;
    // The notes are read once the project shows, so they never hold its opening up.
    if (!list_.NotesLoaded())
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { list_.ReadNotes(); }, this); }, Qt::QueuedConnection);
}

void TMainForm::AskNote(int index) {
    sessionCommands_.AskNote(index);
}

void TMainForm::NoteChanged(int index) {
    gridModel_->NoteChanged(index);
}

void TMainForm::NotesLeftOut(const std::string& message) {
    // Told from inside a load or a change of the list: the box waits for it to end.
    QMetaObject::invokeMethod(
        this, [this, message] { WarningBox(message, this); }, Qt::QueuedConnection);
}

void TMainForm::ShowTickedSession(int index) {
    grid_->Ticked(index, GridInSight());
}

void TMainForm::FillProjectList() {
    projectList_->Fill(readAhead_ ? readAhead_->TakeProjectNames()
                                  : projectCommands_.Directory().ListProjects());
}

void TMainForm::UpdateIcon() {
    tray_->UpdateIcon(counter_.Counting());
}

// --- Handlers ---

void TMainForm::OpenChosenProject() {
    control_.ActionOf(Command::OpenProject)->trigger();
    // The earlier project stayed open: the list, the panel and the session
    // commands must all show that one.
    if (SelectedProject() != list_.CurrentProject()) SelectOpenProjectRow();
}

void TMainForm::ShowClockState() {
    control_.RefreshCommands();
    if (counter_.Running() && counter_.CurrentIndex() < list_.SessionCount())
        ShowTickedSession(counter_.CurrentIndex());
    UpdateIcon();
}

void TMainForm::TimerTimer() {
    control_.TimerTimer();
}

void TMainForm::Ticked() {
    if (tray_) tray_->Ticked();
}

void TMainForm::RunGuarded(const std::function<void()>& step) {
    Guarded(step, this);
}

void TMainForm::ShowErrorLater(std::exception_ptr error) {
    ShowErrorBoxLater(FailureMessage(error));
}

void TMainForm::ShowReport() {
    ShowReportWindow(this, [this] {
        auto openSessions = [this] {
            return OpenProjectSessions(list_, counter_, services_.Clock);
        };
        return ReportWindowServices{services_.Files, services_.Clock,   services_.AppDir,
                                    openSessions,    SystemUtcOffset(), {}};
    });
}

void TMainForm::ShowErrorBoxLater(std::string message) {
    QMetaObject::invokeMethod(
        this, [this, message = std::move(message)] { ShowErrorBox(message, this); },
        Qt::QueuedConnection);
}

void TMainForm::ButtonMoreLessClick() {
    if (ClientWidth() == kCompactWidth) {
        SetClientWidth(kFullWidth);
        buttonMoreLess_->setText(QString::fromLatin1(kLessCaption));
    } else {
        SetClientWidth(kCompactWidth);
        buttonMoreLess_->setText(QString::fromLatin1(kMoreCaption));
    }
}

void TMainForm::MainMenuClick(QAction* sender) {
    if (!dialogs_) return;
    if (sender == mainMenuAbout_)
        dialogs_->ShowAbout();
    else if (sender == mainMenuSettings_)
        dialogs_->ShowSettings();
}

std::string TMainForm::Refusal() const {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return "";
    return modal->objectName() == QLatin1String("AwayBox") ? "the away box is open"
                                                           : "a dialog is open";
}

std::string TMainForm::CloseWithoutQuestion() {
    // The close step as the close box runs it, its error told to the one who asked
    // and shown here once the answer has gone.
    if (const std::exception_ptr failure = close_.CloseWithoutQuestion()) {
        std::string why = FailureMessage(failure);
        ShowErrorBoxLater(why);
        return why;
    }
    hide();
    emit formClosed();
    return "";
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!close_.CloseAsked()) {
        event->ignore();
        return;
    }
    event->accept();
    emit formClosed();
}

void TMainForm::WMTrayIcon() {
    if (isVisible()) {
        hide();
    } else {
        BringToFront();
    }
}

void TMainForm::TrayCommands() {
    tray_->SetCommands(control_.ActionBeginEnd(), control_.ActionPauseContinue(),
                       control_.ActionShowHide(), control_.ActionQuit());
    tray_->SetNoteCommand(control_.ActionNote());
    TrayPresence::ProjectMenu projects;
    projects.Choices = [this] {
        SessionControl::ProjectChoices choices = control_.Choices(kMostTrayProjects);
        return std::make_pair(std::move(choices.Names), choices.More);
    };
    projects.Choose = [this](const std::string& name) { control_.ChooseProject(name); };
    projects.More = [this] { Guarded([this] { BringToFront(); }, this); };
    tray_->SetProjectMenu(std::move(projects));
    tray_->SetStateSource([this] {
        // Show or Hide follows the window, which no clock command tells of.
        control_.RefreshCommands();
        TrayState state;
        state.ProjectOpen = !list_.CurrentProject().empty();
        state.Project = list_.CurrentProject();
        state.Running = counter_.Running();
        state.Paused = counter_.Paused();
        state.WindowShown = isVisible();
        state.DialogWaits = QApplication::activeModalWidget() != nullptr;
        // From the clock, not the last tick: hidden, that may be a minute old.
        if (state.Running) state.Length = DurationToStr(counter_.LengthNow());
        return state;
    });
}

void TMainForm::BringToFront() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // The screen it was on may have gone while it was hidden.
    if (!ShowsTitleBarAt(*this, pos(), 0)) CentreAsAtFirstStart();
    show();
    raise();
    activateWindow();
    // A dialog that waits on the window stays in front of it, where it can be answered.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void TMainForm::AppMinimize() {
    if (isMinimized()) hide();
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Without a tray nothing would bring a hidden window back: it stays minimised.
    if (event->type() == QEvent::WindowStateChange && minimiseHides_ && isMinimized() &&
        TrayAvailable()) {
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { AppMinimize(); }, this); }, Qt::QueuedConnection);
    }
}

bool TMainForm::TrayAvailable() const {
    return services_.TrayAvailable ? services_.TrayAvailable()
                                   : QSystemTrayIcon::isSystemTrayAvailable();
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The clock ticks every second again, first at once: the view is caught up below.
    control_.SetWindowHidden(false);
    CatchUpView();
    RecentreWithFrame();
    // Some window managers tell the frame only after the showing is over.
    if (centring_.Pending()) {
        QTimer::singleShot(0, this, [this] { Guarded([this] { RecentreWithFrame(); }, this); });
    }
}

void TMainForm::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // Unseen, the clock wakes only when something is due.
    if (!isVisible()) control_.SetWindowHidden(true);
}

bool TMainForm::TipKeptByHost() const {
    return tray_ && tray_->TipKeptByHost();
}

void TMainForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The window manager's frame arrives with a move of the client area.
    if (isVisible()) RecentreWithFrame();
}

void TMainForm::RecentreWithFrame() {
    if (!centring_.Pending()) return;
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (const std::optional<QPoint> place = centring_.FrameKnown(pos(), frame)) move(*place);
}

// --- What the commands ask ---

bool TMainForm::AskProjectName(const std::string& text, std::string& name) {
    return dialogs_ && dialogs_->AskProjectName(text, name);
}

bool TMainForm::AskNewSession(TSession& session) {
    return dialogs_ && dialogs_->AskNewSession(session);
}

bool TMainForm::AskEditedSession(const TSession& shown, TSession& session) {
    return dialogs_ && dialogs_->AskEditedSession(shown, session);
}

bool TMainForm::AskNoteText(const std::string& note, std::string& text) {
    if (!noteDialog_) noteDialog_ = new NoteDialog(this);
    if (noteDialog_->ShowForNote(note) != kModalOK) return false;
    text = noteDialog_->Note();
    return true;
}

bool TMainForm::Confirm(const std::string& question) {
    return ConfirmBox(question, this) == kModalYes;
}

bool TMainForm::QuitWithoutSaving(std::exception_ptr failure) {
    return AskQuitWithoutSaving(FailureMessage(failure), this);
}

std::optional<std::string> TMainForm::SelectedProject() const {
    return projectList_->Chosen();
}

// --- Selection helpers ---

int TMainForm::SelectedSession() const {
    return grid_->ChosenRow();
}

void TMainForm::SelectOpenProjectRow() {
    projectList_->ChooseName(list_.CurrentProject());
}

}  // namespace vel
