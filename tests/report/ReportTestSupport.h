#pragma once
// Zones and dates for the report tests, written out by hand.

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/DateTime.h"
#include "report/Calendar.h"
#include "report/LocalTimeline.h"

namespace vel::test {

// Local wall-clock value of a date and time of day.
inline TDateTime Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    TDateTime value = 0;
    TryEncodeDateTime(DateTimeParts{y, mo, d, h, mi, s, 0}, value);
    return value;
}

inline int Day(int y, int mo, int d) {
    int day = 0;
    TryDayOfDate(y, mo, d, day);
    return day;
}

inline double Hours(double h) {
    return h / 24;
}

// UTC seconds since 1970 of a UTC date and time.
inline std::int64_t UnixAt(int y, int mo, int d, int h = 0, int mi = 0) {
    return static_cast<std::int64_t>(std::llround((Local(y, mo, d, h, mi) - 25569) * 86400));
}

// A zone given by its jumps: (first UTC second on the new offset, new offset).
inline UtcOffsetFunction ZoneOf(int firstOffset, std::vector<std::pair<std::int64_t, int>> jumps) {
    return [firstOffset, jumps](std::int64_t t) {
        int offset = firstOffset;
        for (const auto& [at, to] : jumps) {
            if (t >= at) offset = to;
        }
        return offset;
    };
}

inline UtcOffsetFunction FixedZone(int offset) {
    return ZoneOf(offset, {});
}

// Central Europe in 2026 and 2027: +1 h, +2 h from the last Sunday of March 01:00 UTC
// to the last Sunday of October 01:00 UTC.
inline UtcOffsetFunction CentralEurope() {
    return ZoneOf(3600, {{UnixAt(2026, 3, 29, 1), 7200},
                         {UnixAt(2026, 10, 25, 1), 3600},
                         {UnixAt(2027, 3, 28, 1), 7200},
                         {UnixAt(2027, 10, 31, 1), 3600}});
}

// A zone whose clocks jump at midnight: -3 h, -2 h from 2026-10-04 00:00 local
// (03:00 UTC; that local midnight never shows), back at 2027-02-21 00:00 local
// (02:00 UTC; the clock shows 23:00 to 24:00 of the 20th twice).
inline UtcOffsetFunction MidnightJumps() {
    return ZoneOf(-3 * 3600,
                  {{UnixAt(2026, 10, 4, 3), -2 * 3600}, {UnixAt(2027, 2, 21, 2), -3 * 3600}});
}

}  // namespace vel::test
