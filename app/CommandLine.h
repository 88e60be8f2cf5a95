#pragma once
// The commands that the command line sends to the running copy (`veltrum begin
// Alpha`, `veltrum status --json`, ...), told apart from a plain start. Plain C++.

#include <string>

#include "platform/CommandProtocol.h"

namespace vel {

// How the program ends after a command.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotRunning = 3;

struct CommandLine {
    enum class Kind {
        Start,    // no command: the program starts as ever ("tray" or anything else)
        Command,  // Request goes to the running copy
        Help,
        Version,
        Usage,  // a command word with arguments it does not take: Error says which
    };
    Kind What = Kind::Start;
    CommandRequest Request;
    bool Json = false;  // status --json
    // note -: the note to set is read from standard input, not the command line.
    bool NoteFromInput = false;
    std::string Error;
};

// Only a first argument that is a command word, --help, -h or --version makes this a
// command: every other command line starts the program as before.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// What --help prints.
std::string UsageText();

// The human form of a status reply's JSON object, a line each: project, state,
// session begin and length, project total; then the running session's note, when it
// has one, its further lines indented under its first.
std::string StatusText(const std::string& json);

}  // namespace vel
