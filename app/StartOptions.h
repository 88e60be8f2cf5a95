#pragma once
// What the command line asks of the program start. Plain C++: the arguments are
// looked at before Qt takes its own options out of them.

namespace vel {

// True when the command line has exactly one argument and it is "tray", letter
// case included: the main window then starts hidden. argv is as the system split
// it, quotes already removed.
bool StartsInTray(int argc, const char* const* argv);

}  // namespace vel
