#include "core/DurationText.h"

#include <cmath>
#include <cstdio>

#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace vel {

namespace {

// A whole number as decimal text. Spans from a damaged file can be far beyond any
// integer type; those are written out rather than converted.
std::string WholeText(long double value) {
    char buffer[64];
    if (std::isfinite(value) && std::fabs(value) < 9.2e18L) {
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
        return buffer;
    }
    std::string text(8192, '\0');
    const int n = std::snprintf(text.data(), text.size(), "%.0Lf", value);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

}  // namespace

std::string DurationToStr(double days) {
    // Only a damaged file holds such a span; it shows as none (the file keeps it).
    if (!std::isfinite(days)) days = 0;
    // The millisecond makes a span a few nanoseconds short of a whole second show
    // that second; the sum is rounded to double before the extended steps.
    const double x = days + kOneMillisecond;
    const long double hoursExact = static_cast<long double>(x) * 24;
    const long double h = std::floor(hoursExact);
    const long double minutesExact = (hoursExact - h) * 60;
    const long double m = std::floor(minutesExact);
    const long double s = std::floor((minutesExact - m) * 60);
    return WholeText(h) + "h " + WholeText(m) + "m " + WholeText(s) + "s";
}

double StrToDuration(const std::string& text) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    int parts[3];
    std::size_t p = 0;
    for (int& part : parts) {
        while (p < text.size() && !isDigit(text[p])) ++p;
        if (p == text.size()) throw EConvertError("Invalid input.");
        const std::size_t start = p;
        while (p < text.size() && isDigit(text[p])) ++p;
        part = StrToInt(text.substr(start, p - start));
    }
    const double h = parts[0], m = parts[1], s = parts[2];
    return ((m + s / 60) / 60 + h) / 24;
}

}  // namespace vel
