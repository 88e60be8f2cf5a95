/*
 * Puts the fault NoteTextFault finds into words; an empty result means the text may be set, so
 * callers test for emptiness.
 */
#include "control/NoteCommand.h"

#include "core/NotesFile.h"
#include "platform/CommandProtocol.h"

namespace vel {

// Every note the dialog may save fits the line.
static_assert(kMaxNoteBytes >= 4 * kMaxNoteCharacters);

std::string NoteRefusal(std::string_view text) {
    switch (NoteTextFault(text)) {
        case NoteFault::None:
            break;
        case NoteFault::NotUtf8:
            return "a note must be valid UTF-8 text";
        case NoteFault::Control:
            return "a note holds no control characters but line breaks and tabs";
        case NoteFault::TooLong:
            return NoteTooLong();
    }
    return {};
}

// The number comes from kMaxNoteCharacters, so the message follows the limit when that changes.
std::string NoteTooLong() {
    return "a note is at most " + std::to_string(kMaxNoteCharacters) + " characters";
}

}  // namespace vel
