#pragma once
// What a command-line client and the running copy say to each other: one request
// line, one reply line, each ended by '\n' and bounded in length. Plain C++; the
// channel that carries the lines is CommandChannel.
//
// Text that may hold line breaks (a note) travels escaped, so no control character
// is ever sent raw: "\\" for a backslash, "\n", "\r" and "\t" for those three; a
// backslash before anything else, and any other control character, is not text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

enum class RequestVerb { Begin, End, Pause, Continue, Toggle, Show, Report, Quit, Status, Note };

struct CommandRequest {
    RequestVerb Verb = RequestVerb::Status;
    std::string Project;  // begin only; empty: the open project
    // note only: the text to set ("" clears it); none: the note is asked for.
    std::optional<std::string> Note{};
};

// The longest note a line carries: 1000 characters of at most 4 UTF-8 bytes each.
// Escaping doubles only the one-byte characters, so it never needs more.
inline constexpr std::size_t kMaxNoteBytes = 4000;
// A request line, its '\n' included, is at most this long: the longest is a note's,
// "note set " and the escaped note. A reply line too: the status with a note,
// beside what a status held before the note (well below 4 KiB).
inline constexpr std::size_t kMaxRequestBytes = sizeof("note set ") - 1 + kMaxNoteBytes + 1;
inline constexpr std::size_t kMaxReplyBytes = 4096 + kMaxNoteBytes;

// The verb as the command line and the request spell it ("begin", ...).
const char* VerbName(RequestVerb verb);
std::optional<RequestVerb> VerbFromName(std::string_view name);

// "begin Alpha\n", "status\n", "note\n" (asks for the note), "note set\n" (clears
// it), "note set fixed it\\nthen tested\n". Empty when the request cannot be sent:
// a project name or note with a control character that has no escape, or a line
// over the limit.
std::string EncodeRequest(const CommandRequest& request);
// One line without its '\n'. Exactly a verb; for begin optionally one space and a
// project name of printable bytes; for note optionally " set", and then optionally
// one space and the escaped note. Anything else is not a request.
std::optional<CommandRequest> ParseRequest(std::string_view line);

// Text escaped as above; none when it holds a control character without an escape.
std::optional<std::string> EscapeText(std::string_view text);
// The text back; none when escaped is not such text (a raw control character, a
// backslash before anything but \\ n r t, or one at the end).
std::optional<std::string> UnescapeText(std::string_view escaped);

enum class ReplyKind { Done, Refused, Failed };

struct CommandReply {
    ReplyKind Kind = ReplyKind::Failed;
    // status: the JSON object; note asked for: the note escaped (EscapeText);
    // refused or failed: the reason
    std::string Text;
};

// "ok TEXT\n", "refused TEXT\n", "error TEXT\n"; control characters in the text
// become spaces and a text over the limit is cut.
std::string EncodeReply(const CommandReply& reply);
std::optional<CommandReply> ParseReply(std::string_view line);

// Gathers one line from the bytes as they come.
class LineReader {
public:
    explicit LineReader(std::size_t maxBytes) : max_(maxBytes) {}
    enum class State { NeedMore, Line, TooLong };
    // Takes bytes in; Line once a '\n' has come (the line is then Line(), and later
    // bytes are ignored), TooLong when more than the limit came without one.
    State Feed(std::string_view bytes);
    State Current() const { return state_; }
    const std::string& Line() const { return line_; }

private:
    std::size_t max_;
    std::string line_;
    State state_ = State::NeedMore;
};

}  // namespace vel
