/*
 * Reads the UTC offset, daylight saving included, from the tm_gmtoff that localtime_r fills in.
 */
#include <time.h>

#include "platform/LocalTime.h"

namespace vel {

int LocalUtcOffsetSeconds(std::int64_t unixSeconds) {
    const time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

}  // namespace vel
