#pragma once
// What a command-line client and the running copy say to each other: one request
// line, one reply line, each ended by '\n' and bounded in length. Plain C++; the
// channel that carries the lines is CommandChannel.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

enum class RequestVerb { Begin, End, Pause, Continue, Toggle, Show, Report, Quit, Status };

struct CommandRequest {
    RequestVerb Verb = RequestVerb::Status;
    std::string Project;  // begin only; empty: the open project
};

// A request line, its '\n' included, is at most this long; a reply line too.
inline constexpr std::size_t kMaxRequestBytes = 512;
inline constexpr std::size_t kMaxReplyBytes = 4096;

// The verb as the command line and the request spell it ("begin", ...).
const char* VerbName(RequestVerb verb);
std::optional<RequestVerb> VerbFromName(std::string_view name);

// "begin Alpha\n", "status\n". Empty when the request cannot be sent: a project name
// with a control character, or a line over the limit.
std::string EncodeRequest(const CommandRequest& request);
// One line without its '\n'. Exactly a verb, and for begin optionally one space and
// a project name of printable bytes; anything else is not a request.
std::optional<CommandRequest> ParseRequest(std::string_view line);

enum class ReplyKind { Done, Refused, Failed };

struct CommandReply {
    ReplyKind Kind = ReplyKind::Failed;
    std::string Text;  // status: the JSON object; refused or failed: the reason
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
