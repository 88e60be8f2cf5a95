#pragma once
// A signal that asks the program to end (SignalWatch) ends it the way the end of the
// desktop session does.

#include <functional>

namespace vel {

class SignalWatch;
class TMainForm;

// When a watched signal arrives, the loop writes the open project and the settings as
// the close step writes them, without the close question, and quits with status 0;
// a failed write goes to the standard error with its reason, and the quit's status is
// 1. Nothing is shown: no one may be there to close a box. A session that counts is
// brought up to this moment first. quit ends the program with a status (by default
// every loop ends, a modal dialog's too, and the program with the outer one). Does
// nothing when the watch watches nothing.
// What the signal's answer does before it quits: a counting session brought up to
// this moment, the open project and the settings written; a failure goes to the
// standard error. Returns the status to quit with: 0, or 1 after a failure.
int WriteForQuit(TMainForm& form);

void ConnectEndOnSignal(SignalWatch& watch, TMainForm& form, std::function<void(int)> quit = {});

}  // namespace vel
