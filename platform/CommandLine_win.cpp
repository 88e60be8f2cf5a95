/*
 * Splits the process's UTF-16 command line into arguments and converts all but the program's name
 * to UTF-8.
 */
#include <windows.h>

// Needs windows.h first.
#include <shellapi.h>

#include "platform/CommandLine.h"
#include "platform/WinText.h"

namespace vel {

std::vector<std::string> ProgramArguments(int, char**) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!wide) return args;
    for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i]));
    // One free releases the array and its strings.
    LocalFree(wide);
    return args;
}

}  // namespace vel
