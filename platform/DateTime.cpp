#include "platform/DateTime.h"

#include <chrono>
#include <cmath>

namespace vel {

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::sys_days;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr sys_days kEpoch = sys_days{year{1899} / 12 / 30};
constexpr long long kMsPerDay = 86400000;

// Day numbers of 0001-01-01 and 9999-12-31.
constexpr long long kFirstDay = (sys_days{year{1} / 1 / 1} - kEpoch).count();
constexpr long long kLastDay = (sys_days{year{9999} / 12 / 31} - kEpoch).count();

}  // namespace

bool TryEncodeDateTime(const DateTimeParts& parts, TDateTime& result) {
    if (parts.Year < 1 || parts.Year > 9999) return false;
    if (parts.Month < 1 || parts.Month > 12 || parts.Day < 1 || parts.Day > 31) return false;
    if (parts.Hour < 0 || parts.Hour > 23 || parts.Minute < 0 || parts.Minute > 59) return false;
    if (parts.Second < 0 || parts.Second > 59) return false;
    if (parts.Millisecond < 0 || parts.Millisecond > 999) return false;
    const year_month_day ymd{year{parts.Year}, month{static_cast<unsigned>(parts.Month)},
                             day{static_cast<unsigned>(parts.Day)}};
    if (!ymd.ok()) return false;

    const double date = static_cast<double>((sys_days{ymd} - kEpoch).count());
    const long long ms =
        ((parts.Hour * 60LL + parts.Minute) * 60 + parts.Second) * 1000 + parts.Millisecond;
    const double time = static_cast<double>(ms) / kMsPerDay;
    // Before the epoch the time of day counts away from zero, like the date.
    result = date < 0 ? date - time : date + time;
    return true;
}

DateTimeParts DecodeDateTime(TDateTime value) {
    DateTimeParts parts;
    if (!std::isfinite(value) || value < kFirstDay - 1 || value > kLastDay + 1) {
        parts.Year = parts.Month = parts.Day = 0;
        return parts;
    }
    // The whole part is the day, signed; the fraction's magnitude is the time of day on it.
    long long days = static_cast<long long>(value);
    // The fraction alone is multiplied so that large day numbers cost no precision.
    const double fraction = std::fabs(value - static_cast<double>(days));
    long long ms = std::llround(fraction * kMsPerDay);
    if (ms >= kMsPerDay) {
        // Rounded up to midnight: that is the start of the next day, later in time also
        // before the epoch.
        ++days;
        ms -= kMsPerDay;
    }
    if (days < kFirstDay || days > kLastDay) {
        parts.Year = parts.Month = parts.Day = 0;
        return parts;
    }

    const year_month_day ymd{kEpoch + std::chrono::days{days}};
    parts.Year = static_cast<int>(ymd.year());
    parts.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    parts.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    parts.Hour = static_cast<int>(ms / 3600000);
    parts.Minute = static_cast<int>(ms / 60000 % 60);
    parts.Second = static_cast<int>(ms / 1000 % 60);
    parts.Millisecond = static_cast<int>(ms % 1000);
    return parts;
}

}  // namespace vel
