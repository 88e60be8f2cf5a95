/*
 * Writes a StatusReport as one line of JSON. StatusJson sets the keys in a fixed order and passes
 * the texts through JsonString, which lets Utf8Length judge the bytes; the begin first becomes
 * text in IsoLocalTime. No state is kept here: the local clock's offset comes in as a function.
 */
#include "control/CommandStatus.h"

#include <cmath>
#include <cstdio>

#include "core/DurationText.h"
#include "platform/LocalTime.h"

namespace vel {

namespace {

// Length of the UTF-8 sequence at text[i], 0 when it is not a whole, shortest one.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    unsigned minimum;
    unsigned value;
    if (lead < 0x80) return 1;
    // minimum is the smallest value that needs this many bytes, so an overlong spelling fails the
    // last check: C0 80 gives 0, below 0x80, and is refused, while C3 A9 gives (3 << 6) | 0x29 =
    // 0xE9 and returns 2.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

// Whole seconds as the duration's text counts them: cut, not rounded (the small
// allowance keeps 3 s computed as 2.9999999 at 3).
long long WholeSeconds(double days) {
    return static_cast<long long>(std::floor(days * 86400 + 1e-6));
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
            out += "\\ufffd";
            // Only one byte is passed over, so a cut sequence cannot swallow what follows: E2 82
            // before a quote gives two U+FFFD, and the quote is still escaped.
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(text, i, length);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
        i += length;
    }
    return out + "\"";
}

std::string IsoLocalTime(TDateTime local, const OffsetAt& offsetAt) {
    const DateTimeParts parts = DecodeDateTime(local + 0.5 * kOneSecond);  // whole seconds
    const auto localSeconds =
        static_cast<std::int64_t>(std::floor((local - kUnixEpochDay) * 86400 + 0.5));
    // The offset at the instant: guessed from the local value, then checked once at
    // the instant that guess gives.
    const int guess = offsetAt ? offsetAt(localSeconds) : 0;
    // Near a clock change the guess can be wrong. With +1 h turning to +2 h at 01:00 UTC, local
    // 01:30 guesses 7200; asked again at 23:30 UTC the day before, the answer is the right 3600.
    const int offset = offsetAt ? offsetAt(localSeconds - guess) : 0;
    // The sign is printed apart, so the divisions work on a positive number: -12600 gives 12600 /
    // 3600 = 3 and 210 % 60 = 30, hence "-03:30".
    const int magnitude = offset < 0 ? -offset : offset;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", parts.Year,
                  parts.Month, parts.Day, parts.Hour, parts.Minute, parts.Second,
                  offset < 0 ? '-' : '+', magnitude / 3600, magnitude / 60 % 60);
    return text;
}

std::string StatusJson(const StatusReport& report, const OffsetAt& offsetAt) {
    const bool open = !report.Project.empty();
    // Two separate conditions decide the nulls: the project and total need an open project, the
    // begin, length and note a state other than "idle".
    const bool running = report.State != "idle";
    std::string json = "{\"project\":";
    json += open ? JsonString(report.Project) : "null";
    json += ",\"state\":" + JsonString(report.State);
    json += ",\"begin\":";
    json += running ? JsonString(IsoLocalTime(report.Begin, offsetAt)) : "null";
    json += ",\"length\":";
    json += running ? JsonString(DurationToStr(report.Length)) : "null";
    json += ",\"length_seconds\":";
    json += running ? std::to_string(WholeSeconds(report.Length)) : "null";
    json += ",\"total\":";
    json += open ? JsonString(DurationToStr(report.Total)) : "null";
    json += ",\"total_seconds\":";
    json += open ? std::to_string(WholeSeconds(report.Total)) : "null";
    json += ",\"note\":";
    json += running ? JsonString(report.Note) : "null";
    return json + "}";
}

}  // namespace vel
