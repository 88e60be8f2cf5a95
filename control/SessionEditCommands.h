#pragma once
// The session grid's commands: Add, Remove and Edit a session of the open project by
// hand. Each is one of the controller's actions (its enabled state from the one
// rule); the questions and the chosen row come from the window through CommandView.

namespace vel {

class CommandView;
class SessionControl;

class SessionEditCommands {
public:
    // Takes over the controller's actions AddSession, RemoveSession and EditSession;
    // control and view outlive this.
    SessionEditCommands(SessionControl& control, CommandView& view);
    ~SessionEditCommands();
    SessionEditCommands(const SessionEditCommands&) = delete;
    SessionEditCommands& operator=(const SessionEditCommands&) = delete;

    // Each does nothing while a session runs or with no project open, and Remove and
    // Edit nothing unless the chosen row shows a session. The list changes, then the
    // project is saved: a failed save throws with the list changed and the file as
    // it was before, and the grid shows the list either way.
    void ButtonAddSessionClick();
    void ButtonRemoveSessionClick();
    // The edited session takes its sorted place; its note goes along.
    void ButtonEditSessionClick();
    // Asks the note of session index, counting or not, and saves it. When the list
    // has changed under the dialog so that index is another session, nothing is set.
    // A failed save throws with the note set.
    void AskNote(int index);

private:
    // The chosen row's session index, or -1 when the row shows none.
    int ChosenSession() const;
    bool Offered() const;
    void SaveAndShow();

    SessionControl& control_;
    CommandView& view_;
};

}  // namespace vel
