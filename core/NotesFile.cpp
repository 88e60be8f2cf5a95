/*
 * Converts between a list of note records and the bytes of a notes file, and judges or tidies the
 * text of a single note. Decoding is all or nothing: the first broken record throws, and so does a
 * repeated key once all records are parsed. It puts each text through the same check that callers
 * can use on typed text. Encoding checks nothing, so its caller must pass non-empty texts that
 * pass that check, under distinct keys, or the result will not decode.
 */
#include "core/NotesFile.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace vel {

namespace {

// Serves both directions: a digit's position is its value. Upper-case digits are not found, so
// decoding refuses them.
constexpr char kHex[] = "0123456789abcdef";

// Code points of valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF);
// -1 for anything else.
long long Utf8Characters(std::string_view text) {
    long long count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        int more = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++p;
            ++count;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // C0 and C1 are left out of the range because they could only begin overlong forms, so
            // the check after the loop needs no two-byte case.
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return -1;
        }
        // The lead byte is counted in end - p: with E2 82 at the end of the text, 2 bytes remain
        // and more is 2, so it is refused before p[2] would be read.
        if (end - p <= more) return -1;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return -1;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; F4 90 80 80 gives
        // 0x110000, past the last code point.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        p += more + 1;
        ++count;
    }
    return count;
}

bool IsRefusedControl(unsigned char c) {
    return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F;
}

[[noreturn]] void Damaged(std::size_t offset, const char* what) {
    throw ENotesFormatError(std::string(what) + " at byte " + std::to_string(offset));
}

// Accepts one spelling per number: "0" passes, while "07", "+7" and "7x" do not. A value too large
// for Int fails as well instead of wrapping.
template <class Int>
bool ParseDecimal(std::string_view text, Int& value) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string NotesFileName(const std::string& appDir, const std::string& name) {
    return appDir + name + std::string(kNotesExtension);
}

NoteFault NoteTextFault(std::string_view text) {
    // ASCII runs, the most of any note, are checked a byte at a time; the rest
    // by the full decoder.
    std::size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) {
        if (IsRefusedControl(static_cast<unsigned char>(text[ascii]))) return NoteFault::Control;
        ++ascii;
    }
    // Each ASCII byte is one character, and the run stops at a lead byte or a stray one, so the
    // rest can be decoded on its own.
    long long characters = static_cast<long long>(ascii);
    if (ascii < text.size()) {
        const std::string_view rest = text.substr(ascii);
        const long long more = Utf8Characters(rest);
        if (more < 0) return NoteFault::NotUtf8;
        // Bytes of a multi-byte character are all 0x80 or above, so a bytewise search cannot
        // mistake part of one for a control character.
        if (std::any_of(rest.begin(), rest.end(),
                        [](char c) { return IsRefusedControl(static_cast<unsigned char>(c)); }))
            return NoteFault::Control;
        characters += more;
    }
    if (static_cast<unsigned long long>(characters) > kMaxNoteCharacters) return NoteFault::TooLong;
    return NoteFault::None;
}

std::string NoteTextProblem(std::string_view text) {
    switch (NoteTextFault(text)) {
        case NoteFault::None:
            break;
        case NoteFault::NotUtf8:
            return "A note must be UTF-8 text.";
        case NoteFault::Control:
            return "A note holds no control characters but line breaks and tabs.";
        case NoteFault::TooLong:
            return "A note holds at most " + std::to_string(kMaxNoteCharacters) + " characters.";
    }
    return {};
}

std::string CleanNoteText(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    // Counted at lead bytes: the loop stops on the first byte of character 1001, before copying
    // it, so the last character kept is whole. Dropped control characters do not count.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            // The "\n" that follows is copied on the next turn, so "a\r\r\nb" becomes "a\n\nb".
            if (i + 1 < text.size() && text[i + 1] == '\n') continue;
            c = '\n';
        }
        if (IsRefusedControl(c)) continue;
        // A character begins at every byte that is not a continuation byte.
        if ((c & 0xC0) != 0x80 && ++characters > kMaxNoteCharacters) break;
        clean.push_back(static_cast<char>(c));
    }
    return clean;
}

std::vector<NoteRecord> DecodeNotes(std::string_view bytes) {
    if (bytes.substr(0, kNotesHeader.size()) != kNotesHeader)
        throw ENotesFormatError("not a notes file of this program");
    std::vector<NoteRecord> records;
    std::size_t at = kNotesHeader.size();
    while (at < bytes.size()) {
        // At the top of the loop, at is the first byte of a record. The head ends at the first
        // line break; the text may hold line breaks itself, so its end comes from the byte count.
        const std::size_t lineEnd = bytes.find('\n', at);
        if (lineEnd == std::string_view::npos) Damaged(at, "a record without its line end");
        const std::string_view line = bytes.substr(at, lineEnd - at);
        // 16 hex digits, blank, ordinal, blank, byte count.
        const std::size_t blank = line.find(' ', 17);
        // The shortest head is 16 + 1 + 1 + 1 + 1 = 20 characters. The size is tested first, so
        // line[16] exists.
        if (line.size() < 20 || line[16] != ' ' || blank == std::string_view::npos)
            Damaged(at, "a broken record head");
        NoteRecord record;
        for (std::size_t i = 0; i < 16; ++i) {
            const char* digit = std::char_traits<char>::find(kHex, 16, line[i]);
            if (!digit) Damaged(at, "a broken session begin");
            record.BeginBits = (record.BeginBits << 4) | static_cast<std::uint64_t>(digit - kHex);
        }
        std::size_t length = 0;
        if (!ParseDecimal(line.substr(17, blank - 17), record.Ordinal) ||
            !ParseDecimal(line.substr(blank + 1), length))
            Damaged(at, "a broken record head");
        // A note of 1000 characters is at most 4000 bytes.
        if (length == 0 || length > kMaxNoteCharacters * 4) Damaged(at, "a note of a wrong length");
        // For a first record with head "3ff0000000000000 0 2" and text "ok", at is 11, lineEnd 31
        // and textAt 32; the closing line break is byte 34 and the next record starts at 35.
        const std::size_t textAt = lineEnd + 1;
        // textAt is at most bytes.size() and length is already capped, so neither side of the
        // comparison can wrap.
        if (bytes.size() - textAt < length + 1 || bytes[textAt + length] != '\n')
            Damaged(at, "a note cut short");
        record.Text.assign(bytes.substr(textAt, length));
        if (!NoteTextProblem(record.Text).empty()) Damaged(textAt, "a note that is not text");
        records.push_back(std::move(record));
        at = textAt + length + 1;
    }
    // One key twice: the file was not written by this program. Written from a list
    // in order, the keys rise, and that is checked in one pass.
    const auto below = [](const NoteRecord& a, const NoteRecord& b) {
        return a.BeginBits < b.BeginBits || (a.BeginBits == b.BeginBits && a.Ordinal < b.Ordinal);
    };
    if (std::adjacent_find(records.begin(), records.end(), [&](const auto& a, const auto& b) {
            return !below(a, b);
        }) == records.end())
        return records;
    // Keys out of order are allowed; only equal ones are refused. Sorting a copy brings equal keys
    // together and leaves the records in file order.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;
    keys.reserve(records.size());
    for (const NoteRecord& r : records) keys.emplace_back(r.BeginBits, r.Ordinal);
    std::sort(keys.begin(), keys.end());
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end())
        throw ENotesFormatError("one session noted twice");
    return records;
}

std::string EncodeNotes(const std::vector<NoteRecord>& records) {
    std::string out(kNotesHeader);
    for (const NoteRecord& r : records) {
        char hex[16];
        // Highest four bits first: i = 0 shifts by 60, i = 15 by 0, so a begin of 1.0 gives
        // 3ff0000000000000.
        for (int i = 0; i < 16; ++i) hex[i] = kHex[(r.BeginBits >> (60 - 4 * i)) & 0xF];
        out.append(hex, sizeof hex);
        out += ' ';
        out += std::to_string(r.Ordinal);
        out += ' ';
        // Bytes, not characters: a note of the single letter é has length 2.
        out += std::to_string(r.Text.size());
        out += '\n';
        out += r.Text;
        out += '\n';
    }
    return out;
}

}  // namespace vel
