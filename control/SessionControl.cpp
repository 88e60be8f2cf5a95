/*
 * Joins the session counter, the open project's list and the user's commands, whether these come
 * from an action, a project choice or an outside request. Actions and choices run through Guard;
 * Execute catches errors itself and turns them into a reply. List and counter report back through
 * the view methods at the end, which pass the news on to view_ when there is one. One timer drives
 * the ticks: every second while the window is shown, only when something is due while it is
 * hidden.
 */
#include "control/SessionControl.h"

#include <QAction>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <new>

#include "control/NoteCommand.h"
#include "platform/LocalTime.h"
#include "report/LiveSession.h"

namespace vel {

namespace {

// By Command's order.
constexpr const char* kActionNames[kCommandCount] = {
    "ActionBeginEnd",      "ActionPauseContinue", "ActionToggle",        "ActionShowHide",
    "MainMenuReport",      "ActionQuit",          "ActionNote",          "ActionOpenProject",
    "ActionNewProject",    "ActionDeleteProject", "ActionRenameProject", "ActionAddSession",
    "ActionRemoveSession", "ActionEditSession"};

}  // namespace

SessionControl::SessionControl(FileSystem& files, const Clock& clock, const std::string& appDir,
                               QObject* parent)
    : QObject(parent),
      clock_(clock),
      projects_(files, appDir),
      list_(files, clock, appDir),
      counter_(list_, clock, *this),
      offsetAt_(LocalUtcOffsetSeconds) {
    list_.SetView(this);
    counter_.SetView(this);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    timer_->setInterval(1000);
    timer_->setTimerType(Qt::PreciseTimer);  // a coarse timer may fire up to 5% early
    connect(timer_, &QTimer::timeout, this, [this] { TimerTimer(); });

    // The command's number is the index into kActionNames, actions_ and handlers_ alike, so a new
    // command needs its name at the same place.
    for (int i = 0; i < kCommandCount; ++i) {
        const auto command = static_cast<Command>(i);
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(kActionNames[i]));
        connect(action, &QAction::triggered, this, [this, command] { Trigger(command); });
        actions_[int(command)] = action;
    }
    // Comes last because it uses every entry of actions_, which the loop has just filled.
    RefreshCommands();
}

SessionControl::~SessionControl() {
    // Both members are destroyed only after this body, so they are detached first and cannot call
    // back into a half-destroyed controller.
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
    for (int i = 0; i < kCommandCount; ++i) {
        const CommandLook look = LookOf(static_cast<Command>(i), state);
        QAction* action = actions_[i];
        action->setText(QString::fromStdString(look.Caption));
        action->setEnabled(look.Enabled);
    }
}

// Commands without a case of their own go to the handler set by SetHandler; with none set, nothing
// happens. The whole switch runs as one step under Guard, so an error from a handler takes the
// same way as one from the counter.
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
                // The state LookOf judges includes whether the window is shown, and that may just
                // have changed.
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
            default:
                if (handlers_[int(command)]) handlers_[int(command)]();
                break;
        }
    };
    Guard(run);
}

void SessionControl::SetHandler(Command command, std::function<void()> handler) {
    handlers_[int(command)] = std::move(handler);
}

// Without a host the step runs bare and its exception reaches the caller.
void SessionControl::Guard(const std::function<void()>& step) {
    if (host_)
        host_->RunGuarded(step);
    else
        step();
}

void SessionControl::CatchUp() {
    // While hidden, ticks come seldom, so the last one may be long past when a session is about to
    // end. A paused session is not ticked.
    if (hidden_ && counter_.Counting()) counter_.Tick();
}

void SessionControl::BeginEnd() {
    if (counter_.Running()) {
        CatchUp();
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

// Ends the running session, whichever project it belongs to, before another project is loaded. The
// caller must have ruled out a name that is empty or unknown: unlike BeginEnd, this does not
// check.
void SessionControl::BeginIn(const std::string& project) {
    if (counter_.Running()) {
        CatchUp();
        counter_.End();
        // Done at once, not only at the end: if the load below throws, the old session stays ended
        // and the captions and icon already say so.
        CommandDone();
    }
    if (list_.CurrentProject() != project) {
        list_.LoadProject(project);
        if (host_) host_->ProjectOpened();
    }
    RefillGridAfter([this] { counter_.Begin(); });
    CommandDone();
}

std::vector<std::string> SessionControl::ProjectNames() const {
    std::vector<std::string> names = projects_.ListProjects();
    std::sort(names.begin(), names.end());
    return names;
}

// Takes the first names in last-write order and sorts only those by name, so the cut depends on
// the writes and not on the alphabet.
SessionControl::ProjectChoices SessionControl::Choices(std::size_t most) const {
    ProjectChoices choices;
    const bool running = counter_.Running();
    for (std::string& name : projects_.ListProjectsByLastWrite()) {
        // Skipped before the count is checked, so the running project neither takes a place nor
        // sets More. With most = 2 and B, C and the running A, the result is B and C with More
        // false; a further D would set it.
        if (running && name == list_.CurrentProject()) continue;
        if (choices.Names.size() == most) {
            choices.More = true;
            break;
        }
        choices.Names.push_back(std::move(name));
    }
    std::sort(choices.Names.begin(), choices.Names.end());
    return choices;
}

void SessionControl::ChooseProject(const std::string& project) {
    Guard([this, project] { BeginIn(project); });
}

// An exact name wins over whatever FindLastProject would match; an empty result means no project
// was found.
std::string SessionControl::FindProject(const std::string& name) const {
    const std::vector<std::string> names = projects_.ListProjects();
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
    const int row = FindLastProject(names, name);
    return row >= 0 ? names[static_cast<std::size_t>(row)] : "";
}

StatusReport SessionControl::Status() const {
    StatusReport report;
    report.Project = list_.CurrentProject();
    report.State = !counter_.Running() ? "idle" : counter_.Paused() ? "paused" : "counting";
    const ProjectSessions live = OpenProjectSessions(list_, counter_, clock_);
    double total = 0;
    for (std::size_t i = 0; i < live.Sessions.size(); ++i) {
        const bool running = static_cast<int>(i) == live.RunningIndex;
        // The running session counts with its length up to now in place of the stored one: a
        // stored 0.25 and a running 0.1 give 0.35 days.
        total += running ? live.RunningLength : live.Sessions[i].SessionLength;
    }
    report.Total = total;
    if (live.RunningIndex >= 0) {
        report.Begin = live.Sessions[static_cast<std::size_t>(live.RunningIndex)].SessionBegin;
        report.Length = live.RunningLength;
    }
    if (counter_.Running()) report.Note = list_.Note(counter_.CurrentIndex());
    return report;
}

// Refused means that a check stopped the request before anything changed; Failed means that a step
// threw or the close was turned down. Status, Show and reading the note are answered before the
// host is asked for a refusal, so their order ahead of that check matters.
CommandReply SessionControl::Execute(const CommandRequest& request) {
    const auto refused = [](std::string why) { return CommandReply{ReplyKind::Refused, why}; };
    if (request.Verb == RequestVerb::Status)
        return {ReplyKind::Done, StatusJson(Status(), offsetAt_)};
    if (request.Verb == RequestVerb::Show) {
        if (host_) host_->ShowWindow();
        return {ReplyKind::Done, ""};
    }
    // Reading the note moves nothing, so like status it is answered under a dialog.
    if (request.Verb == RequestVerb::Note && !request.Note) {
        if (!counter_.Running()) return refused("no session is counting");
        // When EscapeText gives no value, the reply is still Done, with an empty text.
        return {ReplyKind::Done, EscapeText(list_.Note(counter_.CurrentIndex())).value_or("")};
    }
    // Nothing moves under an open dialog: it is answered first.
    if (const std::string why = host_ ? host_->Refusal() : ""; !why.empty()) return refused(why);
    // Read once before the switch; the cases check these values before they act, not after.
    const bool open = !list_.CurrentProject().empty();
    const bool running = counter_.Running();
    const bool held = running && counter_.Paused();
    try {
        switch (request.Verb) {
            case RequestVerb::Begin:
                if (!request.Project.empty()) {
                    const std::string name = FindProject(request.Project);
                    if (name.empty())
                        return refused("no project is called '" + request.Project + "'");
                    if (running && name == list_.CurrentProject())
                        return refused("a session of '" + name + "' is running already");
                    // A running session of another project is no reason to refuse: BeginIn ends it
                    // first.
                    BeginIn(name);
                    break;
                }
                if (!open) return refused("no project is open");
                if (running) return refused("a session is running already");
                BeginEnd();
                break;
            case RequestVerb::End:
                if (!running) return refused("no session is running");
                // BeginEnd decides by the counter; running was just checked, so here it ends the
                // session.
                BeginEnd();
                break;
            case RequestVerb::Pause:
                if (!running) return refused("no session is running");
                if (held) return refused("the session is paused already");
                PauseContinue();
                break;
            case RequestVerb::Continue:
                // held implies running, so this one check also refuses when no session runs at
                // all.
                if (!held) return refused("no session is paused");
                PauseContinue();
                break;
            case RequestVerb::Toggle:
                if (!running && !open) return refused("no project is open");
                Toggle();
                break;
            case RequestVerb::Report:
                if (host_) host_->ShowReport();
                break;
            case RequestVerb::Quit:
                // An empty text from the host means the close went through; anything else is the
                // reason sent back.
                if (const std::string why = host_ ? host_->CloseWithoutQuestion() : "";
                    !why.empty())
                    return {ReplyKind::Failed, why};
                break;
            case RequestVerb::Note:
                if (!running) return refused("no session is counting");
                if (const std::string why = NoteRefusal(request.Note.value_or("")); !why.empty())
                    return refused(why);
                SetRunningNote(request.Note.value_or(""));
                break;
            // Both were answered above and do not get here; the cases only complete the switch.
            case RequestVerb::Status:
            case RequestVerb::Show:
                break;
        }
    } catch (...) {
        std::string why = "Unknown error";
        // Rethrown to sort it by type; bad_alloc is a std::exception and must be caught first.
        // Once the inner handlers are left, current_exception is the original error again, which
        // the host then gets.
        try {
            throw;
        } catch (const std::bad_alloc&) {
            why = "Out of memory";
        } catch (const std::exception& e) {
            why = e.what();
        } catch (...) {
        }
        // The window's user learns of it too, without the reply waiting for the box.
        if (host_) host_->ShowErrorLater(std::current_exception());
        return {ReplyKind::Failed, why};
    }
    return {ReplyKind::Done, ""};
}

// Needs a running session, as its index is used unchecked. An unchanged text costs no save. List
// and view have the new text before the save, and nothing here takes it back if the save throws.
void SessionControl::SetRunningNote(const std::string& text) {
    const int index = counter_.CurrentIndex();
    if (list_.Note(index) == text) return;
    list_.SetNote(index, text);
    if (view_) view_->NoteChanged(index);
    list_.SaveProject();
}

void SessionControl::CommandDone() {
    // The counter has refreshed the panel and the buttons; the captions follow the
    // state, then the icon.
    RefreshCommands();
    if (host_) host_->UpdateIcon();
}

// Refills the grid whether step succeeds or throws, and passes the exception on unchanged.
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

// How long the hidden timer may sleep: the shortest of the time to the next autosave, to the next
// minute in the tip and the limit from SetWakeWithin. What is overdue comes out negative and is
// raised to 1 ms.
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
        // At a length of 90.25 s the remainder is 30.25 s, so 29.75 s are left; the extra
        // millisecond below puts the tick past the turn of the minute.
        SteadyTime toMinute = minute - length % minute;
        if (toMinute <= SteadyTime(0)) toMinute += minute;
        due = std::min(due, toMinute + milliseconds(1));
    }
    if (wakeWithin_) due = std::min<SteadyTime>(due, *wakeWithin_);
    // Rounded up, since a wake just before the due time would find nothing to do yet.
    const auto ms = std::chrono::ceil<milliseconds>(due);
    return std::clamp(
        ms, milliseconds(1),
        std::chrono::duration_cast<milliseconds>(kAutosaveInterval + std::chrono::seconds(1)));
}

void SessionControl::Schedule() {
    // start also restarts a timer that is running, so the wait counts from now and replaces the
    // earlier interval.
    timer_->start(hidden_ ? UntilDue() : std::chrono::milliseconds(1000));
}

void SessionControl::SetWindowHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    // With the timer stopped only the flag changes; the next SetTicking(true) picks the interval
    // by it.
    if (!timer_->isActive()) return;
    // Shown: the tick that catches the length and the view up comes now, not in a minute.
    if (!hidden_) TimerTimer();
    if (counter_.Counting()) Schedule();
}

void SessionControl::SetWakeWithin(std::optional<std::chrono::milliseconds> longest) {
    if (longest == wakeWithin_) return;
    wakeWithin_ = longest;
    // The limit only enters UntilDue, which is used while hidden; a shown window keeps its
    // one-second tick.
    if (hidden_ && timer_->isActive()) Schedule();
}

void SessionControl::UpdateInfo() {
    if (view_) view_->UpdateInfo();
}

void SessionControl::UpdateButtons() {
    // Captions and enabled states belong to the actions, so they are refreshed even when no view
    // is set.
    RefreshCommands();
    if (view_) view_->UpdateButtons();
}

void SessionControl::FillSessionGrid() {
    if (view_) view_->FillSessionGrid();
}

void SessionControl::ShowTickedSession(int index) {
    if (view_) view_->ShowTickedSession(index);
}

void SessionControl::NoteChanged(int index) {
    if (view_) view_->NoteChanged(index);
}

void SessionControl::NotesLeftOut(const std::string& message) {
    if (view_) view_->NotesLeftOut(message);
}

}  // namespace vel
