/*
 * Checks UTF-8 one sequence at a time and builds on that to write names a terminal shows without
 * acting on them. TerminalText moves through the text by the lengths Utf8SequenceAt returns, and
 * by a single byte where that is 0.
 */
#include "report/Utf8Text.h"

#include <cstdint>
#include <cstdio>

namespace vel {

// The lead byte gives the length and the first bits, each following byte adds six more. C3 A9
// starts with cp = 0x03 and ends as (0x03 << 6) | 0x29 = 0xE9. The caller keeps i below
// text.size().
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    if (b < 0x80) return 1;
    std::size_t n;
    std::uint32_t cp;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    static constexpr std::uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF, for example, decodes to 0x2F, which is below the 0x80 that two bytes must reach.
    if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

std::string TerminalText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char code[8];
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8SequenceAt(text, i);
        // Only this byte is written out and skipped, so a valid character right after it survives:
        // C3 41 becomes "\xc3A".
        if (n == 0) {
            std::snprintf(code, sizeof code, "\\x%02x", b);
            out += code;
            ++i;
            continue;
        }
        if (n == 2 && b == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned char>(text[i + 1]));
            out += code;
        } else if (n > 1) {
            out.append(text, i, n);
        } else if (b == '\\') {
            out += "\\\\";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b < 0x20 || b == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02x", b);
            out += code;
        } else {
            out += static_cast<char>(b);
        }
        i += n;
    }
    return out;
}

}  // namespace vel
