// Any bytes as they might arrive on the command channel, in two pieces: the line
// reader gives a line within the limit or refuses; a line that parses is sent back
// as exactly that line; a reply built from any text is one line within the limit
// that parses back to its kind. As a note, the bytes escape to printable text that
// reads back as exactly them, and travel in a request that parses back to them;
// read as escaped text, what they give escapes back to exactly those bytes.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/CommandProtocol.h"

using namespace vel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    LineReader reader(kMaxRequestBytes);
    const std::size_t cut = size ? data[0] % (size + 1) : 0;
    reader.Feed(std::string_view(bytes).substr(0, cut));
    const LineReader::State state = reader.Feed(std::string_view(bytes).substr(cut));
    if (state == LineReader::State::Line) {
        const std::string& line = reader.Line();
        if (line.size() >= kMaxRequestBytes || line.find('\n') != std::string::npos) abort();
        if (bytes.compare(0, line.size() + 1, line + "\n") != 0) abort();
        if (const std::optional<CommandRequest> request = ParseRequest(line)) {
            if (EncodeRequest(*request) != line + "\n") abort();
        }
    } else if (state == LineReader::State::NeedMore) {
        if (bytes.find('\n') != std::string::npos || size > kMaxRequestBytes) abort();
    }

    if (const std::optional<std::string> escaped = EscapeText(bytes)) {
        for (char c : *escaped) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) abort();
        }
        if (UnescapeText(*escaped) != bytes) abort();
        const std::string line = EncodeRequest({RequestVerb::Note, "", bytes});
        if (line.empty() != (escaped->size() > kMaxNoteBytes)) abort();
        if (!line.empty()) {
            const std::optional<CommandRequest> request =
                ParseRequest(std::string_view(line).substr(0, line.size() - 1));
            if (!request || request->Verb != RequestVerb::Note || request->Note != bytes) abort();
        }
    }
    if (const std::optional<std::string> text = UnescapeText(bytes)) {
        if (EscapeText(*text) != bytes) abort();
    }

    for (ReplyKind kind : {ReplyKind::Done, ReplyKind::Refused, ReplyKind::Failed}) {
        const std::string reply = EncodeReply({kind, bytes});
        if (reply.size() > kMaxReplyBytes || reply.back() != '\n') abort();
        if (reply.find('\n') != reply.size() - 1) abort();
        const std::optional<CommandReply> back =
            ParseReply(std::string_view(reply).substr(0, reply.size() - 1));
        if (!back || back->Kind != kind) abort();
    }
    return 0;
}
