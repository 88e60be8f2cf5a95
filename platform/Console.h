#pragma once
// A command's standard output and error: where they lead and how UTF-8 text reaches
// them. A Windows GUI program has no console of its own: started from one, it writes to
// that of its parent. POSIX streams take the bytes as they are.

#include <string_view>

namespace vel {

// Makes standard output and error reach the parent's console when they lead
// nowhere; leaves streams that were redirected (to a file, a pipe) as they are.
// POSIX has nothing to do.
void UseParentConsole();

// POSIX: the bytes as they are; a reader gone away (a closed pipe) fails the write
// with EPIPE instead of ending the program by SIGPIPE. Windows: while it lives the console's output
// code page is UTF-8 (the earlier one is put back at the end); a stream that is a console gets the
// text as UTF-16 through WriteConsoleW, anything else (a file, a pipe) the UTF-8 bytes as they are,
// line ends untouched.
class ConsoleOutput {
public:
    ConsoleOutput();
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    // False when not all of text was written; the system's reason is then
    // LastSystemError(), 0 when the system gave none.
    bool Out(std::string_view text);
    bool Err(std::string_view text);

private:
    unsigned savedCodePage_ = 0;  // Windows: the output code page before; 0: none
};

}  // namespace vel
