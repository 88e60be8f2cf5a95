#pragma once
// The notes file beside a project: AppDir + name + ".velnotes". The project file
// itself never holds a note, so it stays the same bytes with notes or without.
//
// Format (UTF-8 text, "\n" line ends):
//   velnotes 1\n
//   then one record per note, in the list's order:
//   <16 lower-case hex digits: the session's begin as binary64 bits> SP
//   <ordinal: how many earlier sessions of the list have that same begin> SP
//   <the note's length in bytes> \n <the note's bytes> \n
// A note is 1 to kMaxNoteCharacters characters of UTF-8 text; line breaks are "\n",
// tabs are kept, no other control character. A session is found again by its begin
// and ordinal, so a note keeps to its session whatever is inserted or removed before
// it, and two sessions with one begin keep their own notes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"

namespace vel {

inline constexpr std::string_view kNotesExtension = ".velnotes";
inline constexpr std::string_view kNotesHeader = "velnotes 1\n";
inline constexpr std::size_t kMaxNoteCharacters = 1000;
// The largest file a read takes in: far above a million sessions' notes of typical size.
inline constexpr std::uint64_t kMaxNotesFileBytes = std::uint64_t{1} << 30;

// AppDir + name + ".velnotes".
std::string NotesFileName(const std::string& appDir, const std::string& name);

struct NoteRecord {
    std::uint64_t BeginBits = 0;  // SessionBegin's binary64 bits
    std::uint32_t Ordinal = 0;
    std::string Text;
};

// A notes file that is not one (foreign, damaged, truncated); what() says where.
class ENotesFormatError : public Exception {
public:
    using Exception::Exception;
};

// Why text cannot be a note, in words ("A note holds at most 1000 characters.");
// empty when it can. The empty text is no note and is allowed.
std::string NoteTextProblem(std::string_view text);
// The same judgement, for callers with words of their own.
enum class NoteFault { None, NotUtf8, Control, TooLong };
NoteFault NoteTextFault(std::string_view text);

// The text as a note: "\r\n" and lone "\r" become "\n", other control characters
// but tab go, and it is cut after kMaxNoteCharacters characters. Invalid UTF-8 is
// left for NoteTextProblem to refuse.
std::string CleanNoteText(std::string_view text);

// File bytes to records and back. DecodeNotes throws ENotesFormatError for anything
// but a well-formed file: a wrong header, a broken record, a note NoteTextProblem
// refuses, or one key twice.
std::vector<NoteRecord> DecodeNotes(std::string_view bytes);
std::string EncodeNotes(const std::vector<NoteRecord>& records);

}  // namespace vel
