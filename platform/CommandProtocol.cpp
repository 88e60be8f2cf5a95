/*
 * Turns commands and replies into single text lines and back, and cuts such lines out of a byte
 * stream. A request is a verb with an optional argument, a reply one of three words with optional
 * text; both end in '\n'. The encoders add that '\n', LineReader takes it off, and the parsers
 * expect a line without it. Control characters are refused, escaped or blanked on the way out, so
 * none inside a text can end the line early.
 */
#include "platform/CommandProtocol.h"

#include <algorithm>

namespace vel {

namespace {

struct VerbSpelling {
    RequestVerb Verb;
    std::string_view Name;
};

// Read in both directions, by VerbName and VerbFromName, so a verb has the same spelling when sent
// and when parsed.
constexpr VerbSpelling kVerbs[] = {
    {RequestVerb::Begin, "begin"},   {RequestVerb::End, "end"},
    {RequestVerb::Pause, "pause"},   {RequestVerb::Continue, "continue"},
    {RequestVerb::Toggle, "toggle"}, {RequestVerb::Show, "show"},
    {RequestVerb::Report, "report"}, {RequestVerb::Quit, "quit"},
    {RequestVerb::Status, "status"}, {RequestVerb::Note, "note"},
};

// After "note": the note is set (and then maybe given).
constexpr std::string_view kNoteSet = "set";

// Indexed by the numeric value of ReplyKind, so the order here must match that enumeration.
constexpr std::string_view kReplyWords[] = {"ok", "refused", "error"};

bool IsControl(char c) {
    // Unsigned, because where char is signed the bytes of non-ASCII UTF-8 would be negative and
    // count as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

bool Printable(std::string_view text) {
    return std::none_of(text.begin(), text.end(), IsControl);
}

}  // namespace

const char* VerbName(RequestVerb verb) {
    for (const VerbSpelling& v : kVerbs) {
        // Usable as a C string only because each Name views a whole literal, with its terminator.
        if (v.Verb == verb) return v.Name.data();
    }
    return "";
}

std::optional<RequestVerb> VerbFromName(std::string_view name) {
    for (const VerbSpelling& v : kVerbs) {
        if (v.Name == name) return v.Verb;
    }
    return std::nullopt;
}

// Four characters get a two-character escape, the backslash among them so that UnescapeText can
// tell an escape from plain text. Another control character has no spelling here and fails the
// whole text.
std::optional<std::string> EscapeText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\t':
                escaped += "\\t";
                break;
            default:
                if (IsControl(c)) return std::nullopt;
                escaped += c;
        }
    }
    return escaped;
}

// The reverse of EscapeText, and as strict: a raw control character, an unknown escape or a lone
// backslash at the end gives nullopt.
std::optional<std::string> UnescapeText(std::string_view escaped) {
    std::string text;
    text.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (IsControl(c)) return std::nullopt;
        if (c != '\\') {
            text += c;
            continue;
        }
        // Steps onto the character after the backslash; the loop's own ++i then moves past the
        // pair.
        if (++i == escaped.size()) return std::nullopt;
        switch (escaped[i]) {
            case '\\':
                text += '\\';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            default:
                return std::nullopt;
        }
    }
    return text;
}

// Returns the line with its '\n', or an empty string when the request cannot be sent: a control
// character that has no spelling, or a line over the limit.
std::string EncodeRequest(const CommandRequest& request) {
    std::string line = VerbName(request.Verb);
    if (request.Verb == RequestVerb::Begin && !request.Project.empty()) {
        // A project name is sent unescaped, so even a tab or newline in it is refused.
        if (!Printable(request.Project)) return "";
        line += ' ';
        line += request.Project;
    }
    // A Note without a value sends "note"; an empty one sends "note set", which clears; "a",
    // newline, "b" goes as "note set a\nb" with the newline as two characters.
    if (request.Verb == RequestVerb::Note && request.Note) {
        line += ' ';
        line += kNoteSet;
        if (!request.Note->empty()) {
            const std::optional<std::string> escaped = EscapeText(*request.Note);
            if (!escaped) return "";
            line += ' ';
            line += *escaped;
        }
    }
    line += '\n';
    return line.size() <= kMaxRequestBytes ? line : "";
}

std::optional<CommandRequest> ParseRequest(std::string_view line) {
    // The '\n' is already off, hence >=: a line of exactly kMaxRequestBytes would have been one
    // byte over with it.
    if (line.size() >= kMaxRequestBytes || !Printable(line)) return std::nullopt;
    const std::size_t space = line.find(' ');
    const std::optional<RequestVerb> verb = VerbFromName(line.substr(0, space));
    if (!verb) return std::nullopt;
    CommandRequest request;
    request.Verb = *verb;
    if (space == std::string_view::npos) return request;
    // Split at the first space only, so "begin my project" gives the project "my project".
    const std::string_view argument = line.substr(space + 1);
    if (*verb == RequestVerb::Note) {
        // "set" alone clears; "set " must have a note after it, so each request has
        // one spelling.
        if (argument == kNoteSet) {
            request.Note.emplace();
            return request;
        }
        // "set" is 3 long, so 4 or fewer characters cannot hold "set", a space and a note. Testing
        // the length first also keeps the index after it in range.
        if (argument.size() <= kNoteSet.size() + 1 ||
            argument.substr(0, kNoteSet.size()) != kNoteSet || argument[kNoteSet.size()] != ' ')
            return std::nullopt;
        request.Note = UnescapeText(argument.substr(kNoteSet.size() + 1));
        if (!request.Note) return std::nullopt;
        return request;
    }
    // Only begin takes an argument, and then a name that is there.
    if (*verb != RequestVerb::Begin || argument.empty()) return std::nullopt;
    request.Project = std::string(argument);
    return request;
}

std::string EncodeReply(const CommandReply& reply) {
    std::string line(kReplyWords[static_cast<int>(reply.Kind)]);
    if (!reply.Text.empty()) {
        line += ' ';
        // Blanked, not refused: a reply always goes out, if with a space for each control
        // character.
        for (char c : reply.Text) line += IsControl(c) ? ' ' : c;
    }
    // Cut to leave room for the '\n', so the longest reply is exactly kMaxReplyBytes.
    if (line.size() > kMaxReplyBytes - 1) line.resize(kMaxReplyBytes - 1);
    line += '\n';
    return line;
}

std::optional<CommandReply> ParseReply(std::string_view line) {
    if (line.size() >= kMaxReplyBytes) return std::nullopt;
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    for (int kind = 0; kind < 3; ++kind) {
        if (word != kReplyWords[kind]) continue;
        CommandReply reply;
        reply.Kind = static_cast<ReplyKind>(kind);
        // Without a space the text stays empty; with one it is all that follows, further spaces
        // included.
        if (space != std::string_view::npos) reply.Text = std::string(line.substr(space + 1));
        return reply;
    }
    return std::nullopt;
}

// Collects bytes over several calls until the first '\n'. Bytes after it in the same call are
// dropped, and once the state is Line or TooLong further calls change nothing. With a limit of 10,
// 9 bytes and the '\n' pass; 10 bytes without one are still held, and the '\n' then makes it
// TooLong.
LineReader::State LineReader::Feed(std::string_view bytes) {
    if (state_ != State::NeedMore) return state_;
    const std::size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    // The limit counts the '\n' too.
    if (line_.size() + part.size() + (end == std::string_view::npos ? 0 : 1) > max_) {
        line_.clear();
        return state_ = State::TooLong;
    }
    line_.append(part);
    if (end != std::string_view::npos) state_ = State::Line;
    return state_;
}

}  // namespace vel
