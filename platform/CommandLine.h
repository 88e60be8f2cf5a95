#pragma once
// A command-line tool's arguments as UTF-8, whatever the system's code page.

#include <string>
#include <vector>

namespace vel {

// The arguments after the program's name. POSIX: argv as given. Windows: the command
// line as UTF-16 (CommandLineToArgvW), each argument made UTF-8, so a folder or a
// project name outside the ANSI code page arrives whole; argv is not looked at.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace vel
