#include <windows.h>

#include "platform/DateTime.h"

namespace vel {

TDateTime SystemClock::Now() const {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    DateTimeParts parts;
    parts.Year = local.wYear;
    parts.Month = local.wMonth;
    parts.Day = local.wDay;
    parts.Hour = local.wHour;
    parts.Minute = local.wMinute;
    parts.Second = local.wSecond;
    parts.Millisecond = local.wMilliseconds;
    TDateTime now = 0;
    TryEncodeDateTime(parts, now);
    return now;
}

}  // namespace vel
