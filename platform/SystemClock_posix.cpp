#include <time.h>

#include "platform/DateTime.h"

namespace vel {

TDateTime SystemClock::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    if (!localtime_r(&ts.tv_sec, &local)) return 0;

    DateTimeParts parts;
    parts.Year = local.tm_year + 1900;
    parts.Month = local.tm_mon + 1;
    parts.Day = local.tm_mday;
    parts.Hour = local.tm_hour;
    parts.Minute = local.tm_min;
    // A leap second shows as :60; hold it at :59 for that second.
    parts.Second = local.tm_sec > 59 ? 59 : local.tm_sec;
    parts.Millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    TDateTime now = 0;
    TryEncodeDateTime(parts, now);
    return now;
}

}  // namespace vel
