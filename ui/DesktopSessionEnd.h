#pragma once
// The end of the desktop session (log-off, shut-down) as the main window meets it.

#include <functional>

class QGuiApplication;

namespace vel {

class TMainForm;

// The close question, when the settings want it and mayInteract (asked only then)
// says the session manager lets the program ask; then, if the session may end, the open project and the settings are
// written as the close step writes them, without a second question. The window, the
// list and the clock stay as they are: another program may still call the end off.
// Returns false when the user answered No (nothing is written). A failed write shows
// the error box and still lets the session end.
bool AnswerEndOfDesktopSession(TMainForm& form, const std::function<bool()>& mayInteract);

// Answers every commitDataRequest of app with the above.
void ConnectEndOfDesktopSession(QGuiApplication& app, TMainForm& form);

}  // namespace vel
