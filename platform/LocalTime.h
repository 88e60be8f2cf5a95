#pragma once
// The local clock's distance from UTC at a given instant, as the system's time-zone
// rules say; what turns the local date-time values of the files into instants.

#include <cstdint>

namespace vel {

// Seconds to add to UTC to get local time at the instant unixSeconds (seconds since
// 1970-01-01 00:00 UTC); 3600 in Central European winter time. 0 when the system
// cannot say.
int LocalUtcOffsetSeconds(std::int64_t unixSeconds);

// Days between 1899-12-30 and 1970-01-01: a UTC instant in the date-time encoding is
// unixSeconds / 86400 + this.
inline constexpr int kUnixEpochDay = 25569;

}  // namespace vel
