#include "control/SessionControl.h"

#include <QAction>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>

namespace vel {

namespace {

constexpr Command kCommands[] = {Command::BeginEnd, Command::PauseContinue, Command::Toggle,
                                 Command::ShowHide, Command::Report,        Command::Quit,
                                 Command::Note};
constexpr const char* kActionNames[] = {"ActionBeginEnd", "ActionPauseContinue", "ActionToggle",
                                        "ActionShowHide", "MainMenuReport",      "ActionQuit",
                                        "ActionNote"};

}  // namespace

SessionControl::SessionControl(FileSystem& files, const Clock& clock, const std::string& appDir,
                               QObject* parent)
    : QObject(parent), list_(files, clock, appDir), counter_(list_, clock, *this), clock_(clock) {
    list_.SetView(this);
    counter_.SetView(this);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    timer_->setInterval(1000);
    timer_->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire up to 5% early
    connect(timer_, &QTimer::timeout, this, [this] { TimerTimer(); });

    for (Command command : kCommands) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(kActionNames[int(command)]));
        connect(action, &QAction::triggered, this, [this, command] { Trigger(command); });
        actions_[int(command)] = action;
    }
    RefreshCommands();
}

SessionControl::~SessionControl() {
    list_.SetView(nullptr);
    counter_.SetView(nullptr);
}

CommandState SessionControl::State() const {
    CommandState state;
    state.ProjectOpen = !list_.CurrentProject().empty();
    state.Running = counter_.Running();
    state.Paused = counter_.Paused();
    state.WindowShown = host_ && host_->WindowShown();
    return state;
}

void SessionControl::RefreshCommands() {
    const CommandState state = State();
    for (Command command : kCommands) {
        const CommandLook look = LookOf(command, state);
        QAction* action = actions_[int(command)];
        action->setText(QString::fromStdString(look.Caption));
        action->setEnabled(look.Enabled);
    }
}

void SessionControl::Trigger(Command command) {
    const auto run = [this, command] {
        switch (command) {
            case Command::BeginEnd:
                BeginEnd();
                break;
            case Command::PauseContinue:
                PauseContinue();
                break;
            case Command::Toggle:
                Toggle();
                break;
            case Command::ShowHide:
                if (host_) host_->ToggleWindow();
                RefreshCommands();
                break;
            case Command::Report:
                if (host_) host_->ShowReport();
                break;
            case Command::Quit:
                if (host_) host_->Quit();
                break;
            case Command::Note:
                if (host_ && counter_.Running()) host_->AskNote(counter_.CurrentIndex());
                break;
        }
    };
    if (host_)
        host_->RunGuarded(run);
    else
        run();
}

void SessionControl::BeginEnd() {
    if (counter_.Running()) {
        counter_.End();
    } else {
        if (list_.CurrentProject().empty()) return;
        // A failed save takes the new session out of the list again: the grid must
        // know either way.
        RefillGridAfter([this] { counter_.Begin(); });
    }
    CommandDone();
}

void SessionControl::PauseContinue() {
    if (!counter_.Running()) return;
    if (counter_.Paused())
        counter_.Continue();
    else
        counter_.Pause();
    CommandDone();
}

void SessionControl::Toggle() {
    if (counter_.Running())
        PauseContinue();
    else
        BeginEnd();
}

void SessionControl::CommandDone() {
    // The counter has refreshed the panel and the buttons; the captions follow the
    // state, then the icon.
    RefreshCommands();
    if (host_) host_->UpdateIcon();
}

void SessionControl::RefillGridAfter(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        // The list has changed already; a grid left with its old rows would read
        // the wrong sessions. The error goes on to the box.
        FillSessionGrid();
        throw;
    }
    FillSessionGrid();
}

void SessionControl::TimerTimer() {
    // A timer does not fire again while its handler runs: an error box opened
    // here would stop the clock until the user closes it.
    try {
        counter_.Tick();
        if (host_) host_->Ticked();
    } catch (...) {
        if (host_) host_->ShowErrorLater(std::current_exception());
    }
    // Hidden, the next tick is set anew from what is due after this one.
    if (hidden_ && timer_->isActive()) Schedule();
}

void SessionControl::SetTicking(bool on) {
    if (on)
        Schedule();
    else
        timer_->stop();
}

std::chrono::milliseconds SessionControl::UntilDue() const {
    using std::chrono::milliseconds;
    const SteadyTime now = clock_.Steady();
    // A tick saves once more than the interval has passed since the last save.
    SteadyTime due = list_.LastSaveSteady() + kAutosaveInterval + milliseconds(1) - now;
    if (host_ && host_->TipKeptByHost() && counter_.Counting()) {
        // The tip shows whole minutes of the length: the next one.
        const SteadyTime length =
            now - counter_.SegmentSteadyStart() +
            std::chrono::duration_cast<SteadyTime>(
                std::chrono::duration<double, std::ratio<86400>>(counter_.LengthBeforeSegment()));
        const SteadyTime minute = std::chrono::minutes(1);
        SteadyTime toMinute = minute - length % minute;
        if (toMinute <= SteadyTime(0)) toMinute += minute;
        due = std::min(due, toMinute + milliseconds(1));
    }
    if (wakeWithin_) due = std::min<SteadyTime>(due, *wakeWithin_);
    const auto ms = std::chrono::ceil<milliseconds>(due);
    return std::clamp(
        ms, milliseconds(1),
        std::chrono::duration_cast<milliseconds>(kAutosaveInterval + std::chrono::seconds(1)));
}

void SessionControl::Schedule() {
    timer_->start(hidden_ ? UntilDue() : std::chrono::milliseconds(1000));
}

void SessionControl::SetWindowHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (!timer_->isActive()) return;
    // Shown: the tick that catches the length and the view up comes now, not in a minute.
    if (!hidden_) TimerTimer();
    if (counter_.Counting()) Schedule();
}

void SessionControl::SetWakeWithin(std::optional<std::chrono::milliseconds> longest) {
    if (longest == wakeWithin_) return;
    wakeWithin_ = longest;
    if (hidden_ && timer_->isActive()) Schedule();
}

void SessionControl::UpdateInfo() {
    if (view_) view_->UpdateInfo();
}

void SessionControl::UpdateButtons() {
    RefreshCommands();
    if (view_) view_->UpdateButtons();
}

void SessionControl::FillSessionGrid() {
    if (view_) view_->FillSessionGrid();
}

void SessionControl::ShowTickedSession(int index) {
    if (view_) view_->ShowTickedSession(index);
}

void SessionControl::NotesLeftOut(const std::string& message) {
    if (view_) view_->NotesLeftOut(message);
}

}  // namespace vel
