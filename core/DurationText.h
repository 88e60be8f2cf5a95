#pragma once
// Session lengths and totals as "%dh %dm %ds" text, and back.

#include <string>

namespace vel {

// Span in days to "<h>h <m>m <s>s"; hours do not wrap at 24, a negative span gives
// negative hours with non-negative minutes and seconds.
std::string DurationToStr(double days);

// The first three runs of digits are hours, minutes and seconds; anything between
// and after them is skipped. Throws EConvertError "Invalid input." with fewer than
// three runs, or the integer conversion's message for a run beyond 32 bits.
double StrToDuration(const std::string& text);

}  // namespace vel
