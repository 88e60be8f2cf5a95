#include "report/LocalTimeline.h"

#include <algorithm>
#include <cmath>

#include "platform/LocalTime.h"

namespace vel {

namespace {

constexpr double kSecondsPerDay = 86400;
constexpr std::int64_t kProbeStep = 7 * 86400;

std::int64_t UnixSecondsOfDay(double day) {
    return static_cast<std::int64_t>(std::floor((day - kUnixEpochDay) * kSecondsPerDay));
}

}  // namespace

UtcOffsetFunction SystemUtcOffset() {
    return [](std::int64_t t) { return LocalUtcOffsetSeconds(t); };
}

LocalTimeline::LocalTimeline(int firstDay, int lastDay, const UtcOffsetFunction& offsetAt) {
    // Local days reach at most a day away from UTC days; one more day of margin each side.
    const std::int64_t from = UnixSecondsOfDay(firstDay - 2.0);
    const std::int64_t to = UnixSecondsOfDay(std::max(firstDay, lastDay) + 3.0);
    int offset = offsetAt(from);
    firstOffset_ = offset / kSecondsPerDay;

    std::int64_t lo = from;
    while (lo < to) {
        const std::int64_t hi = std::min(lo + kProbeStep, to);
        const int offsetAtHi = offsetAt(hi);
        if (offsetAtHi == offset) {
            lo = hi;
            continue;
        }
        // Narrow down to the first second on a new offset: off(a) == offset != off(b).
        std::int64_t a = lo, b = hi;
        int offsetAtB = offsetAtHi;
        while (b - a > 1) {
            const std::int64_t mid = a + (b - a) / 2;
            const int m = offsetAt(mid);
            if (m == offset) {
                a = mid;
            } else {
                b = mid;
                offsetAtB = m;
            }
        }
        const Jump jump{static_cast<double>(b) / kSecondsPerDay + kUnixEpochDay,
                        offset / kSecondsPerDay, offsetAtB / kSecondsPerDay};
        jumps_.push_back(jump);
        jumpLocalBefore_.push_back(jump.Utc + jump.Before);
        // The local days on which the clock shows a time twice or skips one.
        const double localA = jump.Utc + jump.Before, localB = jump.Utc + jump.After;
        for (int d = static_cast<int>(std::floor(std::min(localA, localB)));
             d <= static_cast<int>(std::floor(std::max(localA, localB))); ++d) {
            irregularDays_.push_back(d);
        }
        offset = offsetAtB;
        lo = b;  // a second jump in the same week is looked for from here
    }
    std::sort(irregularDays_.begin(), irregularDays_.end());
}

double LocalTimeline::ToUtc(TDateTime local) const {
    // The first jump whose old-offset local time lies after the value decides.
    const auto it = std::upper_bound(jumpLocalBefore_.begin(), jumpLocalBefore_.end(), local);
    const std::size_t k = static_cast<std::size_t>(it - jumpLocalBefore_.begin());
    if (k > 0) {
        const Jump& last = jumps_[k - 1];
        // After that jump, unless the value lies in the stretch it skipped.
        if (local < last.Utc + last.After) return last.Utc;
        return local - last.After;
    }
    return local - firstOffset_;
}

TDateTime LocalTimeline::ToLocal(double utc) const {
    const auto it = std::upper_bound(jumps_.begin(), jumps_.end(), utc,
                                     [](double u, const Jump& j) { return u < j.Utc; });
    if (it == jumps_.begin()) return utc + firstOffset_;
    return utc + std::prev(it)->After;
}

bool LocalTimeline::IsRegularDay(int day) const {
    return !std::binary_search(irregularDays_.begin(), irregularDays_.end(), day);
}

}  // namespace vel
