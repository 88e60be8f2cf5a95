#pragma once
// The date-time value: days since 1899-12-30 00:00 local time as a double; the
// fraction is the time of day. Spans are plain differences in the same unit.

#include <chrono>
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

// A reading of the steady clock: time since a fixed point of the machine's own (its
// start), never set back or forward by anyone, and counting the time the machine
// spends suspended. Only differences of two readings mean anything.
using SteadyTime = std::chrono::nanoseconds;

// A span of the steady clock in the date-time unit (days).
constexpr double SteadyToDays(SteadyTime span) {
    return std::chrono::duration<double, std::ratio<86400>>(span).count();
}

// Source of "now". The core receives one so that tests can move time without sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    // The local wall clock: what dates a session. A user or a time sync may set it.
    virtual TDateTime Now() const = 0;
    // The steady clock: what measures elapsed time (lengths, intervals).
    virtual SteadyTime Steady() const = 0;
    // The steady clock less the time the machine spent suspended: over a stretch, the
    // two differ by how long it slept, never by how long this process was stopped
    // (SIGSTOP) or kept from running.
    virtual SteadyTime Awake() const = 0;
};

// The local wall clock, millisecond resolution; the steady clock is CLOCK_BOOTTIME on
// Linux and the interrupt time (which includes suspend) on Windows; the awake clock
// CLOCK_MONOTONIC and the unbiased interrupt time.
class SystemClock final : public Clock {
public:
    TDateTime Now() const override;
    SteadyTime Steady() const override;
    SteadyTime Awake() const override;
};

}  // namespace vel
