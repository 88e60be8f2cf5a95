#pragma once
// Closing the counter: the question, then the close step that saves the open project
// and the settings and empties the list. The close box, the tray's Quit, a command
// from outside and the end of the desktop session all come through here.

#include <exception>

namespace vel {

class CommandView;
class SessionControl;
class WindowSettings;

class CloseStep {
public:
    // control, settings and view outlive this.
    CloseStep(SessionControl& control, WindowSettings& settings, CommandView& view);

    // True when closing may go on: no question asked, or Yes to it.
    bool FormCloseQuery();
    // FormCloseQuery through the guard: a failure shows and answers no.
    bool QueryEndSession();
    // What the close step writes: the open project, then the settings. Throws at the
    // first failure; the list, the clock and the window stay as they are.
    void SaveProjectAndSettings();
    // Brings a hidden count up to now, saves, then stops the clock and empties the
    // list. A failure throws with the list, its count and the clock as they were.
    void FormClose();

    // The close box's way: the question, then the close step; when that fails the
    // user may quit without saving. True when the program may end (the clock then
    // stopped). Asked again while it runs (a second close under the question), it
    // answers false at once.
    bool CloseAsked();
    // The close step without the question: null when the program may end, else the
    // failure (the program then runs on, as after a failed close).
    std::exception_ptr CloseWithoutQuestion();

private:
    SessionControl& control_;
    WindowSettings& settings_;
    CommandView& view_;
    bool asking_ = false;
};

}  // namespace vel
