#pragma once
// Small text helpers of the run-time library kind.

#include <string>

namespace vel {

// Decimal integer with optional sign and surrounding blanks, signed 32-bit range.
// Throws EConvertError "'<text>' is not a valid integer value".
int StrToInt(const std::string& text);

// printf-style formatting into a std::string.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Latin-letter case folding only; the system code page's other letters stay as they are.
std::string AsciiLower(std::string text);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

}  // namespace vel
