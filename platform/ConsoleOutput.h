#pragma once
// Standard output and standard error of a command-line tool, given UTF-8 text.

#include <string_view>

namespace vel {

// POSIX: the bytes as they are. Windows: while it lives the console's output code page
// is UTF-8 (the earlier one is put back at the end); a stream that is a console gets
// the text as UTF-16 through WriteConsoleW, anything else (a file, a pipe) the UTF-8
// bytes as they are, line ends untouched.
class ConsoleOutput {
public:
    ConsoleOutput();
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // False when not all of text was written.
    bool Out(std::string_view text);
    bool Err(std::string_view text);

private:
    unsigned savedCodePage_ = 0;  // Windows: the output code page before; 0: none
};

}  // namespace vel
