#pragma once
// Names as the outputs show them: UTF-8 checked sequence by sequence, and text that a
// terminal shows as it is, with no byte of a name read as a command.

#include <cstddef>
#include <string>

namespace vel {

// Length of the valid UTF-8 sequence at text[i], or 0 when there is none.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i);

// text with every byte a terminal could take as a command written out: "\t", "\n"
// and "\r", the other C0 control characters and DEL as "\xHH", the C1 control
// characters (U+0080 to U+009F) as "\u0080", bytes that are not UTF-8 as "\xHH",
// and "\" itself as "\\", so each shown name stands for one name only.
std::string TerminalText(const std::string& text);

}  // namespace vel
