/*
 * Edits the open project's session list by hand. The add, remove and edit actions check that
 * editing is offered, ask through the view, change the list in memory and then save it, so a
 * refused or cancelled question leaves everything as it was. Notes take a path of their own: they
 * may be set while a session runs, and they report one changed row instead of refilling the grid.
 */
#include "control/SessionEditCommands.h"

#include "control/CommandView.h"
#include "control/SessionControl.h"

namespace vel {

SessionEditCommands::SessionEditCommands(SessionControl& control, CommandView& view)
    : control_(control), view_(view) {
    control_.SetHandler(Command::AddSession, [this] { ButtonAddSessionClick(); });
    control_.SetHandler(Command::RemoveSession, [this] { ButtonRemoveSessionClick(); });
    control_.SetHandler(Command::EditSession, [this] { ButtonEditSessionClick(); });
}

SessionEditCommands::~SessionEditCommands() {
    // The handlers capture this, so they are cleared before a later trigger could call into a
    // destroyed object.
    for (Command command : {Command::AddSession, Command::RemoveSession, Command::EditSession})
        control_.SetHandler(command, nullptr);
}

bool SessionEditCommands::Offered() const {
    return !control_.Counter().Running() && !control_.List().CurrentProject().empty();
}

int SessionEditCommands::ChosenSession() const {
    const int i = view_.SelectedSession();
    // A selected row past the last session counts as none: with 3 sessions, row 2 gives 2 and row
    // 3 gives -1.
    return i >= 0 && i < control_.List().SessionCount() ? i : -1;
}

void SessionEditCommands::SaveAndShow() {
    SessionList& list = control_.List();
    // A throwing save still refills the grid, but the exception then skips UpdateInfo.
    control_.RefillGridAfter([&list] { list.SaveProject(); });
    control_.UpdateInfo();
}

void SessionEditCommands::ButtonAddSessionClick() {
    if (!Offered()) return;
    TSession session{};
    if (!view_.AskNewSession(session)) return;
    control_.List().InsertSession(session);
    SaveAndShow();
}

void SessionEditCommands::ButtonRemoveSessionClick() {
    if (!Offered()) return;
    const int i = ChosenSession();
    if (i < 0) return;
    if (!view_.Confirm("Are you sure you wish to remove selected session?")) return;
    control_.List().DeleteSession(i);
    SaveAndShow();
}

void SessionEditCommands::ButtonEditSessionClick() {
    if (!Offered()) return;
    const int i = ChosenSession();
    if (i < 0) return;
    const TSession shown = control_.List().Sessions()[static_cast<std::size_t>(i)];
    TSession edited{};
    if (!view_.AskEditedSession(shown, edited)) return;
    control_.List().ReplaceSession(i, edited);
    SaveAndShow();
}

void SessionEditCommands::AskNote(int index) {
    SessionList& list = control_.List();
    if (index < 0 || index >= list.SessionCount()) return;
    // The session is found again by its begin after the dialog: the list may change
    // while it waits (a Begin from outside, an End).
    const auto at = [&list](int i) { return list.Sessions()[static_cast<std::size_t>(i)]; };
    const TDateTime begin = at(index).SessionBegin;
    std::string text;
    if (!view_.AskNoteText(list.Note(index), text)) return;
    // The count is tested first, as a list that shrank would put at(index) out of range.
    if (index >= list.SessionCount() || at(index).SessionBegin != begin) return;
    list.SetNote(index, text);
    // Told before the save, so the view learns of the note even when saving throws.
    control_.NoteChanged(index);
    list.SaveProject();
}

}  // namespace vel
