#pragma once
// What the project, session and close commands ask of the window that shows them:
// its questions, what the user has chosen in it, and the few views only it has.
// The window implements it; tests answer from a script. No widgets here.

#include <exception>
#include <optional>
#include <string>

#include "core/Session.h"

namespace vel {

// Where the window is and how wide, as the settings store it.
struct WindowPlace {
    int Left = 0;
    int Top = 0;
    bool AllSessions = false;
};

class CommandView {
public:
    virtual ~CommandView() = default;

    // The name dialog showing text; true on OK, with the accepted name.
    virtual bool AskProjectName(const std::string& text, std::string& name) = 0;
    // The session dialog for a new session (begin now) or for shown; true on OK.
    virtual bool AskNewSession(TSession& session) = 0;
    virtual bool AskEditedSession(const TSession& shown, TSession& session) = 0;
    // The note dialog showing note; true on OK, with the accepted text.
    virtual bool AskNoteText(const std::string& note, std::string& text) = 0;
    // A confirmation with Yes and No; true on Yes only.
    virtual bool Confirm(const std::string& question) = 0;
    // The close step failed with failure: true when the user quits all the same.
    virtual bool QuitWithoutSaving(std::exception_ptr failure) = 0;

    // The project chosen in the list as the folder names it (a file ".velp" names
    // one ""); nothing when none is chosen.
    virtual std::optional<std::string> SelectedProject() const = 0;
    // The grid's chosen row, which shows the session of that index when there is
    // one (an empty project keeps one blank row); -1 when none is chosen.
    virtual int SelectedSession() const = 0;
    virtual WindowPlace WindowPlaceNow() const = 0;

    // The projects in the folder changed: the list shows them, none chosen.
    virtual void FillProjectList() = 0;
};

}  // namespace vel
