#pragma once
// A clock that tests move by hand; nothing sleeps. The wall clock and the steady
// clock move together when time passes, and apart when someone sets the wall clock;
// the awake clock stands still while the machine is suspended.

#include <cmath>

#include "platform/DateTime.h"

namespace vel::test {

class FakeClock final : public Clock {
public:
    explicit FakeClock(TDateTime start = 46000.5) : wall_(start) {}
    TDateTime Now() const override { return wall_; }
    SteadyTime Steady() const override { return steady_; }
    SteadyTime Awake() const override { return steady_ - asleep_; }

    // Time passes while the machine runs: every clock moves by the same amount.
    void AdvanceSeconds(double seconds) {
        wall_ += seconds * kOneSecond;
        steady_ += FromSeconds(seconds);
    }
    // The machine sleeps: the wall and the steady clock move, the awake clock does not.
    void Suspend(double seconds) {
        wall_ += seconds * kOneSecond;
        steady_ += FromSeconds(seconds);
        asleep_ += FromSeconds(seconds);
    }

    // The wall clock alone is set, as a user, a time sync or a daylight-saving change does.
    void Set(TDateTime value) { wall_ = value; }
    void ShiftWallSeconds(double seconds) { wall_ += seconds * kOneSecond; }

    // The steady clock alone: for a test that replays the same stretch of time again.
    void SetSteady(SteadyTime value) { steady_ = value; }

    static SteadyTime FromSeconds(double seconds) {
        return SteadyTime(std::llround(seconds * 1e9));
    }

private:
    TDateTime wall_;
    SteadyTime steady_{std::chrono::hours(100)};
    SteadyTime asleep_{0};  // time suspended so far
};

}  // namespace vel::test
