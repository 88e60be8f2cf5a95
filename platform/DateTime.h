#pragma once
// The date-time value: days since 1899-12-30 00:00 local time as a double; the
// fraction is the time of day. Spans are plain differences in the same unit.

#include <cstdint>

namespace vel {

using TDateTime = double;

constexpr double kOneHour = 1.0 / 24;
constexpr double kOneMinute = 1.0 / 1440;
constexpr double kOneSecond = 1.0 / 86400;
constexpr double kOneMillisecond = 1.0 / 86400000;

struct DateTimeParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// False when a field is out of range (year 1..9999, real calendar day, 0..23, 0..59, 0..999).
bool TryEncodeDateTime(const DateTimeParts& parts, TDateTime& result);

// Splits a value into calendar fields, rounded to the millisecond. Negative values
// count days back from 1899-12-30 with the fraction's magnitude as the time of day.
// A value outside the years 1..9999 (or not a number) gives all fields zero.
DateTimeParts DecodeDateTime(TDateTime value);

// Source of "now". The core receives one so that tests can move time without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TDateTime Now() const = 0;
};

// The local wall clock, millisecond resolution.
class SystemClock final : public Clock {
public:
    TDateTime Now() const override;
};

}  // namespace vel
