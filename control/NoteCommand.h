#pragma once
// The note of the counting session as commands from outside set it: the refusal in
// the command line's words, the same from the client and from the running copy.

#include <string>
#include <string_view>

namespace vel {

// Why text cannot be set as a note ("a note is at most 1000 characters"); empty
// when it can. The empty text clears the note and is allowed.
std::string NoteRefusal(std::string_view text);
// The words of that refusal for a note that is too long.
std::string NoteTooLong();

}  // namespace vel
