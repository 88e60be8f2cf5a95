#pragma once
// The end of the desktop session (log-off, shut-down) as the main window meets it.

#include <functional>

class QGuiApplication;

namespace vel {

class TMainForm;

// Writes the open project and the settings as the close step writes them, and asks
// the close question when the settings want it and mayInteract (asked only then) says
// the program may ask; with writeFirst the files are written before the question,
// otherwise only once the session may end, without a second question. While writing,
// the system is told why the program holds the end up ("Saving your work time").
// The window, the list and the clock stay as they are: the end may still be called
// off. Returns false when the user answered No (then, without writeFirst, nothing was
// written). A failed write shows the error box and still lets the session end.
bool AnswerEndOfDesktopSession(TMainForm& form, const std::function<bool()>& mayInteract,
                               bool writeFirst = false);

// Answers every commitDataRequest of app with the above, writing first where the
// system does not wait for the answer (SessionEndWritesFirst).
void ConnectEndOfDesktopSession(QGuiApplication& app, TMainForm& form);

}  // namespace vel
