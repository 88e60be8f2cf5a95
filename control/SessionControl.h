#pragma once
// The one home of the commands: owns the open project's session list, the session
// counter and its one-second timer, and offers each command once as a QAction whose
// enabled state and caption follow the state. The clock's commands are here; the
// project and session commands (ProjectCommands, SessionEditCommands) run behind
// their actions. The window's buttons, the menu bar, the tray menu and the commands
// that come from outside all trigger these actions or call the commands below.
// Plain Qt: no widgets.

#include <QObject>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "control/CommandRules.h"
#include "control/CommandStatus.h"
#include "core/SessionCounter.h"
#include "core/SessionList.h"
#include "core/TimeRecordsView.h"
#include "platform/CommandProtocol.h"
#include "platform/DateTime.h"
#include "platform/FileSystem.h"
#include "storage/ProjectDirectory.h"

class QAction;
class QTimer;

namespace vel {

// What the commands ask of the window that shows them.
class ControlHost {
public:
    virtual ~ControlHost() = default;
    // Runs step; a failure is shown to the user over the window and ends there.
    virtual void RunGuarded(const std::function<void()>& step) = 0;
    // A tick's failure, shown after the tick has returned, so the timer goes on.
    virtual void ShowErrorLater(std::exception_ptr error) = 0;
    // After each successful tick.
    virtual void Ticked() = 0;
    // After every clock command: the icon shows whether a session counts.
    virtual void UpdateIcon() = 0;
    virtual bool WindowShown() const = 0;
    virtual void ToggleWindow() = 0;
    virtual void ShowReport() = 0;
    // The close box's way: the close question, then the close step.
    virtual void Quit() = 0;
    // Whether the tray host shows a tip it was given (and so needs a new one each
    // minute of the length), rather than asking for it when it is about to show.
    virtual bool TipKeptByHost() const { return false; }
    // The note dialog for session index of the list.
    virtual void AskNote(int index) { (void)index; }

    // Why a command from outside must wait: a dialog or the away box is open; empty
    // when nothing stands in its way.
    virtual std::string Refusal() const { return ""; }
    // A command opened another project: the window shows it chosen.
    virtual void ProjectOpened() {}
    // Brings the window to the front, a dialog that waits on it in front of that.
    virtual void ShowWindow() {}
    // The close step without the question; the reason when it failed (the program
    // then runs on, as after a failed close), empty when the program may end.
    virtual std::string CloseWithoutQuestion() { return "cannot close from here"; }
};

class SessionControl final : public QObject, public TimeRecordsView, private TickTimer {
    Q_OBJECT

public:
    SessionControl(FileSystem& files, const Clock& clock, const std::string& appDir,
                   QObject* parent = nullptr);
    ~SessionControl() override;

    // view shows the list and the clock; host carries out what only the window can.
    // Either may be null (nothing is shown, errors are dropped).
    void SetView(TimeRecordsView* view) { view_ = view; }
    void SetHost(ControlHost* host) {
        host_ = host;
        RefreshCommands();
    }

    SessionList& List() { return list_; }
    const SessionList& List() const { return list_; }
    SessionCounter& Counter() { return counter_; }
    const SessionCounter& Counter() const { return counter_; }
    QTimer* Timer() const { return timer_; }

    QAction* ActionBeginEnd() const { return actions_[int(Command::BeginEnd)]; }
    QAction* ActionPauseContinue() const { return actions_[int(Command::PauseContinue)]; }
    QAction* ActionToggle() const { return actions_[int(Command::Toggle)]; }
    QAction* ActionShowHide() const { return actions_[int(Command::ShowHide)]; }
    QAction* ActionReport() const { return actions_[int(Command::Report)]; }
    QAction* ActionQuit() const { return actions_[int(Command::Quit)]; }
    QAction* ActionNote() const { return actions_[int(Command::Note)]; }
    QAction* ActionOf(Command command) const { return actions_[int(command)]; }
    // What an action of the project and session commands runs (they live in rooms
    // of their own); none set: its trigger does nothing.
    void SetHandler(Command command, std::function<void()> handler);
    // Runs step through the host's guard: a failure is shown and ends there. No host:
    // the failure propagates.
    void Guard(const std::function<void()>& step);

    CommandState State() const;
    // Every action's caption and enabled state from the state now.
    void RefreshCommands();

    // The commands themselves. Each throws what the clock or the list throws, leaving
    // the state the counter describes; a command that is not offered now does nothing.
    void BeginEnd();
    void PauseContinue();
    // Begins when idle, pauses while counting, continues while held.
    void Toggle();
    // Hidden, ticks wait for what is due: before a session is ended or the project
    // saved for good, its length is brought up to now as a shown clock's last tick
    // would have. Throws as a tick does.
    void CatchUp();
    // Begins a session in project, ending (and saving) a running one first and
    // opening project when another is open. Throws as the clock and the list do: a
    // failed end leaves that session running, a failed open leaves the earlier
    // project open and idle.
    void BeginIn(const std::string& project);
    // The project of that name, letter case aside when no name matches exactly;
    // empty when there is none.
    std::string FindProject(const std::string& name) const;
    // The projects, sorted by name, the open one included.
    std::vector<std::string> ProjectNames() const;
    // What a menu offers to begin in: every project sorted by name, or beyond most
    // the most recently written ones sorted by name, with More set. While a session
    // runs its own project is left out (switching to it would change nothing).
    struct ProjectChoices {
        std::vector<std::string> Names;
        bool More = false;
    };
    ProjectChoices Choices(std::size_t most) const;
    // A project chosen from a menu: BeginIn through the host's guard.
    void ChooseProject(const std::string& project);

    // A command from outside (the command line): done, refused and why (nothing
    // changed), or failed and why (the state the counter describes; the error is
    // shown in the window too). While the host says a dialog waits only status and
    // show are carried out.
    CommandReply Execute(const CommandRequest& request);
    // The open project and the clock as they stand now, lengths up to this moment.
    StatusReport Status() const;
    // How far from UTC the local clock is: the system's rules unless a test says.
    void SetOffsetAt(OffsetAt offsetAt) { offsetAt_ = std::move(offsetAt); }

    // The timer's handler: it returns at once even when the tick fails, the error
    // going to the host's ShowErrorLater.
    void TimerTimer();

    // With the window hidden the timer fires only when something is due: the next
    // autosave, the next minute of the length where the host keeps the tip, and at
    // most wakeWithin apart when one is asked for (SetWakeWithin). Shown again, the
    // clock ticks at once, so the view catches up in the same turn, and then every
    // second. The length never depends on how often it ticks.
    void SetWindowHidden(bool hidden);
    bool WindowHidden() const { return hidden_; }
    // The longest the hidden timer may wait (an absence open that no alarm tells the
    // end of); none: only what is due.
    void SetWakeWithin(std::optional<std::chrono::milliseconds> longest);

    // The core's view calls pass through here, so the actions follow every change.
    void UpdateInfo() override;
    void UpdateButtons() override;
    void FillSessionGrid() override;
    void ShowTickedSession(int index) override;
    void NotesLeftOut(const std::string& message) override;
    void NoteChanged(int index) override;

    // Runs a step that may fail after the session list changed, and refills the
    // grid either way.
    void RefillGridAfter(const std::function<void()>& step);

private:
    void SetTicking(bool on) override;
    // Starts the timer for the next tick: a second, or hidden what is due.
    void Schedule();
    std::chrono::milliseconds UntilDue() const;
    void CommandDone();
    void Trigger(Command command);
    // Sets the running session's note and saves it, as the note dialog's OK does.
    void SetRunningNote(const std::string& text);

    const Clock& clock_;
    ProjectDirectory projects_;
    SessionList list_;
    SessionCounter counter_;
    OffsetAt offsetAt_;
    QTimer* timer_ = nullptr;
    QAction* actions_[kCommandCount] = {};
    std::function<void()> handlers_[kCommandCount];
    TimeRecordsView* view_ = nullptr;
    ControlHost* host_ = nullptr;
    bool hidden_ = false;
    std::optional<std::chrono::milliseconds> wakeWithin_;
};

}  // namespace vel
