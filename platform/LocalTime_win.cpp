#include <windows.h>

#include "platform/LocalTime.h"

namespace vel {

int LocalUtcOffsetSeconds(std::int64_t unixSeconds) {
    // FILETIME counts 100 ns from 1601-01-01 UTC.
    constexpr std::int64_t kFileTimeOfUnixEpoch = 116444736000000000LL;
    const std::int64_t ticks = unixSeconds * 10000000LL + kFileTimeOfUnixEpoch;
    if (ticks < 0) return 0;
    FILETIME utcFile{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME utc{}, local{};
    // The zone's rules of the instant's own year, not this year's; a null zone is the
    // one in force.
    TIME_ZONE_INFORMATION zone{};
    if (!FileTimeToSystemTime(&utcFile, &utc) ||
        !GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone) ||
        !SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) {
        return 0;
    }
    FILETIME localFile{};
    if (!SystemTimeToFileTime(&local, &localFile)) return 0;
    const std::int64_t localTicks =
        (static_cast<std::int64_t>(localFile.dwHighDateTime) << 32) | localFile.dwLowDateTime;
    return static_cast<int>((localTicks - ticks) / 10000000LL);
}

}  // namespace vel
