#pragma once
// The command line's side of the channel: sends the command to the running copy and
// turns its answer into output and an exit status.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "platform/ConsoleStreams.h"

namespace vel {

struct CommandClientServices {
    // Starts the program, in the tray or shown; false when it could not be started.
    std::function<bool(bool inTray)> StartProgram;
    std::string Dir;  // where the channel is: empty, the user's runtime folder
    // Reads the input of "note -", at most the given bytes and one more; none when it
    // cannot be read. No function: an empty input.
    std::function<std::optional<std::string>(std::size_t most)> ReadInput;
    int ReplyTimeoutMs = 10000;
    int StartTimeoutMs = 20000;  // how long a started copy may take to listen
};

// Runs a Command, Help, Version or Usage line; returns the exit status. Replies,
// status and a note asked for go to out, reasons to err. A note to set has its line
// ends made "\n" (and, read from the input, the line ends after it dropped) and is
// refused here when the running copy would refuse it. When no copy runs, begin, toggle and report
// start one in the tray and show one shown, then send the command; the others end with 3.
int RunCommandLine(const CommandLine& line, const CommandClientServices& services,
                   std::ostream& out, std::ostream& err);

// Writes what standard output still holds and returns status; when some of the output
// did not go through, says so with the system's reason on standard error and returns
// 1 in place of 0 (a failure is never told as done; another status keeps its meaning).
int EndCommandLine(int status, ConsoleStreams& console);

}  // namespace vel
