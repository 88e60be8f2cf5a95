#pragma once
// The dialogs the main window opens for its commands and menu; tests hand in a set
// that answers from a script.

#include <memory>
#include <string>

#include "core/Session.h"

namespace vel {

class TFormAbout;
class TFormProjectName;
class TFormSession;
class TFormSettings;

class MainFormDialogs {
public:
    virtual ~MainFormDialogs() = default;
    // The name dialog showing text; true on OK, with the accepted name.
    virtual bool AskProjectName(const std::string& text, std::string& name) = 0;
    // The session dialog for a new session (begin now) or for shown; true on OK.
    virtual bool AskNewSession(TSession& session) = 0;
    virtual bool AskEditedSession(const TSession& shown, TSession& session) = 0;
    virtual void ShowAbout() = 0;
    virtual void ShowSettings() = 0;
};

// The program's own dialogs, created once by the program start; they outlive the set.
std::unique_ptr<MainFormDialogs> ProgramDialogs(TFormProjectName& projectName,
                                                TFormSession& session, TFormAbout& about,
                                                TFormSettings& settings);

}  // namespace vel
