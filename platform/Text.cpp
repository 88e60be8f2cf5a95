/*
 * Converts text to integers, formats printf-style strings and compares Latin text without regard
 * to case. StrToInt reports bad input by throwing EConvertError, while FormatText gives back an
 * empty string when formatting fails.
 */
#include "platform/Text.h"

#include <cstdarg>
#include <cstdio>

#include "platform/Errors.h"

namespace vel {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

int StrToInt(const std::string& text) {
    const auto fail = [&text]() -> int {
        throw EConvertError("'" + text + "' is not a valid integer value");
    };
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    bool negative = false;
    // Blanks may not follow the sign, so "- 5" fails at the digit test below.
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == n || text[i] < '0' || text[i] > '9') return fail();

    // Accumulate the magnitude; one past INT_MAX is allowed for the negative end.
    const long long limit = negative ? 2147483648LL : 2147483647LL;
    long long magnitude = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Testing after each digit keeps magnitude far below the long long range, however many
        // digits follow.
        if (magnitude > limit) return fail();
    }
    while (i < n && IsBlank(text[i])) ++i;
    if (i != n) return fail();
    // Negating before the cast lets -2147483648 through, whose magnitude no int can hold.
    return static_cast<int>(negative ? -magnitude : magnitude);
}

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the writing call needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string result;
    if (length > 0) {
        result.resize(static_cast<std::size_t>(length));
        std::vsnprintf(result.data(), result.size() + 1, format, again);
    }
    va_end(again);
    return result;
}

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}

}  // namespace vel
