/*
 * Turns date-time values into text and back, guided by the patterns, separators and half-day words
 * of a FormatSettings. Writing goes from DecodeDateTime into Render, which walks a pattern one run
 * of equal letters at a time. Reading moves a single Scanner over the text: ScanDate first, then
 * ScanTime if anything is left, both filling the same DateTimeParts. The scanning steps only
 * report false; StrToDateTime turns any failure, including one from TryEncodeDateTime, into the
 * exception.
 */
#include "platform/FormatSettings.h"

#include <cstddef>
#include <cstdio>

#include "platform/Errors.h"
#include "platform/Text.h"

namespace vel {

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// An empty word matches nothing; otherwise an empty TimeAMString would make ScanTime take every
// time as morning. The test of at comes before the subtraction, which would wrap around if at lay
// past the end.
bool StartsWithIgnoringCase(const std::string& text, std::size_t at, const std::string& word) {
    if (word.empty() || at > text.size() || text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (Lower(text[at + i]) != Lower(word[i])) return false;
    }
    return true;
}

// Looks at the whole format up front, because in "hh:nn ampm" the hour is written before the
// marker is reached.
bool UsesTwelveHours(const std::string& format) {
    const std::string lower = AsciiLower(format);
    return lower.find("ampm") != std::string::npos || lower.find("am/pm") != std::string::npos;
}

// The width is a minimum, filled with zeros: 7 at width 2 gives "07", 2024 at width 2 would still
// give all four digits.
void AppendNumber(std::string& out, int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    out += buffer;
}

std::string Render(const std::string& format, const DateTimeParts& p, const FormatSettings& fs) {
    const bool twelveHours = UsesTwelveHours(format);
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = Lower(format[i]);
        std::size_t run = 1;
        while (i + run < format.size() && Lower(format[i + run]) == c) ++run;
        // Longer runs pad no further than two digits, so "hhh" writes 7 as "07".
        const int width = run >= 2 ? 2 : 1;
        switch (c) {
            case 'y':
                // One or two letters give the last two digits (2005 becomes "05"), three or more
                // the full year.
                if (run <= 2) {
                    AppendNumber(out, p.Year % 100, 2);
                } else {
                    AppendNumber(out, p.Year, 4);
                }
                break;
            case 'm':
                AppendNumber(out, p.Month, width);
                break;
            case 'd':
                AppendNumber(out, p.Day, width);
                break;
            case 'h': {
                int hour = p.Hour;
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                if (twelveHours) hour = hour % 12 == 0 ? 12 : hour % 12;
                AppendNumber(out, hour, width);
                break;
            }
            case 'n':
                AppendNumber(out, p.Minute, width);
                break;
            case 's':
                AppendNumber(out, p.Second, width);
                break;
            case 'a':
                // Markers are matched from i, not by run, since their letters differ. Each moves i
                // past itself and skips the step at the loop's end; otherwise its "m" would be
                // written as a month.
                if (StartsWithIgnoringCase(format, i, "ampm")) {
                    out += p.Hour < 12 ? fs.TimeAMString : fs.TimePMString;
                    i += 4;
                    continue;
                }
                if (StartsWithIgnoringCase(format, i, "am/pm")) {
                    // Shown in the letter case the format gives.
                    out += p.Hour < 12 ? format.substr(i, 2) : format.substr(i + 3, 2);
                    i += 5;
                    continue;
                }
                out.append(run, format[i]);
                break;
            // Only "/" and ":" are replaced by the settings' separators. The "-" in the default
            // date pattern is copied as a literal, while ScanDate expects DateSeparator, so the
            // two must agree for written dates to read back.
            case '/':
                out.append(run, fs.DateSeparator);
                break;
            case ':':
                out.append(run, fs.TimeSeparator);
                break;
            default:
                // Copied from the format rather than from c, which has lost its letter case.
                out.append(format, i, run);
                break;
        }
        i += run;
    }
    return out;
}

enum class DateOrder { YMD, DMY, MDY };

// The first y, d or m decides: "dd/mm/yyyy" gives DMY. A format with none of them counts as YMD.
DateOrder OrderOf(const std::string& format) {
    for (char c : format) {
        switch (Lower(c)) {
            case 'y':
                return DateOrder::YMD;
            case 'd':
                return DateOrder::DMY;
            case 'm':
                return DateOrder::MDY;
            default:
                break;
        }
    }
    return DateOrder::YMD;
}

int YearLetters(const std::string& format) {
    int count = 0;
    for (char c : format) count += Lower(c) == 'y';
    return count;
}

// A cursor over the text; every step returns false when the text does not fit.
class Scanner {
public:
    explicit Scanner(const std::string& text) : text_(text) {}

    std::size_t SkipBlanks() {
        const std::size_t from = pos_;
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        return pos_ - from;
    }

    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            // Nine digits at most, so value stays within a 32-bit int; the tenth fails before it
            // is multiplied in.
            if (++digits > 9) return false;
            value = value * 10 + (text_[pos_++] - '0');
        }
        return digits > 0;
    }

    bool Number(int& value) {
        int digits = 0;
        return Number(value, digits);
    }

    bool Separator(char separator) {
        const std::size_t blanks = SkipBlanks();
        // The blanks are already consumed here, so a blank separator is recognised by their count;
        // several in a row count as one.
        if (separator == ' ') return blanks > 0;
        if (pos_ >= text_.size() || text_[pos_] != separator) return false;
        ++pos_;
        return true;
    }

    bool Peek(char c) {
        const std::size_t from = pos_;
        SkipBlanks();
        const bool found = pos_ < text_.size() && text_[pos_] == c;
        // Puts the blanks back too, so looking ahead never moves the cursor.
        pos_ = from;
        return found;
    }

    // Does not skip blanks itself, so the caller does that first. A failed match leaves the cursor
    // in place, which lets ScanTime try one word after another.
    bool Word(const std::string& word) {
        if (!StartsWithIgnoringCase(text_, pos_, word)) return false;
        pos_ += word.size();
        return true;
    }

    bool AtEnd() {
        SkipBlanks();
        return pos_ == text_.size();
    }

private:
    // Held by reference: the text must outlive the scanner.
    const std::string& text_;
    std::size_t pos_ = 0;
};

bool ScanDate(Scanner& in, const FormatSettings& fs, DateTimeParts& parts) {
    int first = 0, second = 0, third = 0;
    int firstDigits = 0, secondDigits = 0, thirdDigits = 0;
    if (!in.Number(first, firstDigits) || !in.Separator(fs.DateSeparator) ||
        !in.Number(second, secondDigits) || !in.Separator(fs.DateSeparator) ||
        !in.Number(third, thirdDigits)) {
        return false;
    }
    int yearDigits = 0;
    switch (OrderOf(fs.ShortDateFormat)) {
        case DateOrder::YMD:
            parts.Year = first, parts.Month = second, parts.Day = third;
            yearDigits = firstDigits;
            break;
        case DateOrder::DMY:
            parts.Day = first, parts.Month = second, parts.Year = third;
            yearDigits = thirdDigits;
            break;
        case DateOrder::MDY:
            parts.Month = first, parts.Day = second, parts.Year = third;
            yearDigits = thirdDigits;
            break;
    }
    // Judged by digits typed, not by value: "05" is a short year, "0005" is the year 5.
    if (yearDigits <= 2) {
        // A short year only where the user's own format writes years short.
        if (YearLetters(fs.ShortDateFormat) > 2) return false;
        // 49 becomes 2049 and 50 becomes 1950.
        parts.Year += parts.Year < 50 ? 2000 : 1900;
    }
    return true;
}

bool ScanTime(Scanner& in, const FormatSettings& fs, DateTimeParts& parts) {
    if (!in.Number(parts.Hour) || !in.Separator(fs.TimeSeparator) || !in.Number(parts.Minute)) {
        return false;
    }
    if (in.Peek(fs.TimeSeparator) && fs.TimeSeparator != ' ') {
        if (!in.Separator(fs.TimeSeparator) || !in.Number(parts.Second)) return false;
    }
    in.SkipBlanks();
    int half = 0;  // 1 before noon, 2 after
    if (in.Word(fs.TimeAMString) || in.Word("AM")) {
        half = 1;
    } else if (in.Word(fs.TimePMString) || in.Word("PM")) {
        half = 2;
    }
    if (half != 0) {
        if (parts.Hour < 1 || parts.Hour > 12) return false;
        // Reducing 12 to 0 before adding the afternoon's 12 makes 12 AM hour 0, 12 PM hour 12 and
        // 3 PM hour 15.
        parts.Hour %= 12;
        if (half == 2) parts.Hour += 12;
    }
    return true;
}

}  // namespace

const FormatSettings& DefaultFormatSettings() {
    // Built on the first call, so it is ready even when another file's static initialiser asks for
    // it.
    static const FormatSettings settings;
    return settings;
}

std::string DateTimeToStr(TDateTime value, const FormatSettings& fs) {
    const DateTimeParts parts = DecodeDateTime(value);
    std::string text = Render(fs.ShortDateFormat, parts, fs);
    if (parts.Hour != 0 || parts.Minute != 0 || parts.Second != 0) {
        text += ' ';
        text += Render(fs.LongTimeFormat, parts, fs);
    }
    return text;
}

std::string TimeToStr(TDateTime value, const FormatSettings& fs) {
    return Render(fs.ShortTimeFormat, DecodeDateTime(value), fs);
}

TDateTime StrToDateTime(const std::string& text, const FormatSettings& fs) {
    Scanner in(text);
    DateTimeParts parts;
    // Zeroed up front because a date alone never reaches ScanTime, and a time without seconds
    // leaves Second untouched.
    parts.Hour = parts.Minute = parts.Second = parts.Millisecond = 0;
    TDateTime value = 0;
    // The first AtEnd accepts a date alone as midnight; the second refuses anything left after the
    // time. Encoding comes last, once all parts are filled in.
    const bool ok = ScanDate(in, fs, parts) && (in.AtEnd() || ScanTime(in, fs, parts)) &&
                    in.AtEnd() && TryEncodeDateTime(parts, value);
    if (!ok) throw EConvertError("'" + text + "' is not a valid date and time");
    return value;
}

}  // namespace vel
