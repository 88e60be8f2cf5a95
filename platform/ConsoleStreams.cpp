/*
 * Both streams gather text in held_, and only sync(), reached by a flush, hands it to the console.
 */
#include "platform/ConsoleStreams.h"

#include "platform/SystemReason.h"

namespace vel {

ConsoleStreams::ConsoleStreams() {
    err_.setf(std::ios::unitbuf);
}

ConsoleStreams::~ConsoleStreams() {
    out_.flush();
    err_.flush();
}

std::optional<std::string> ConsoleStreams::FinishOut() {
    out_.flush();
    return outBuffer_.Failure;
}

ConsoleStreams::Buffer::int_type ConsoleStreams::Buffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) held_ += traits_type::to_char_type(c);
    // Returning eof here would tell the stream that the write failed.
    return traits_type::not_eof(c);
}

std::streamsize ConsoleStreams::Buffer::xsputn(const char* text, std::streamsize count) {
    held_.append(text, static_cast<std::size_t>(count));
    return count;
}

int ConsoleStreams::Buffer::sync() {
    if (held_.empty()) return 0;
    const bool written = toErr_ ? console_.Err(held_) : console_.Out(held_);
    if (!written && !Failure) Failure = SystemReason(LastSystemError());
    // Dropped after a failed write too: part of it may be out already, and the next flush would
    // repeat it.
    held_.clear();
    return written ? 0 : -1;
}

}  // namespace vel
