#pragma once
// Local wall-clock date-times against the instants they stand for. The files store
// begins as local wall-clock values, where every calendar day is one unit long, while
// lengths are time really counted: on a day the clocks go forward the day holds 23
// hours of real time, on the day they go back 25. The timeline knows where the
// local clock jumped within a span of days and converts between the two.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/DateTime.h"

namespace vel {

// The local clock's offset from UTC in seconds at a UTC instant (seconds since 1970).
using UtcOffsetFunction = std::function<int(std::int64_t)>;

// The system's own rules (platform LocalUtcOffsetSeconds).
UtcOffsetFunction SystemUtcOffset();

class LocalTimeline {
public:
    // Learns the local clock's jumps for the local days firstDay .. lastDay (day numbers
    // of the date-time encoding), with a day of margin on either side. Jumps are found
    // by asking the offset once a week and narrowing down to the second where it
    // differs, so two jumps within one week that cancel each other are not seen.
    LocalTimeline(int firstDay, int lastDay, const UtcOffsetFunction& offsetAt);

    // The UTC instant of a local wall-clock value, in the same encoding (days since
    // 1899-12-30 UTC). A value the clock skipped stands for the moment of the jump; a
    // value it showed twice, for the first time it did.
    double ToUtc(TDateTime local) const;
    // The local wall-clock value of a UTC instant.
    TDateTime ToLocal(double utc) const;

    // Whether the local clock runs without a jump through the whole local day, so
    // that wall-clock differences on it are real time.
    bool IsRegularDay(int day) const;

    struct Jump {
        double Utc;     // the instant, UTC days
        double Before;  // offsets in days
        double After;
    };
    const std::vector<Jump>& Jumps() const { return jumps_; }

private:
    double firstOffset_ = 0;  // days, before the first jump
    std::vector<Jump> jumps_;
    std::vector<double> jumpLocalBefore_;  // each jump's local time on the old offset
    std::vector<int> irregularDays_;       // sorted
};

}  // namespace vel
