#pragma once
// A clock that tests move by hand; nothing sleeps.

#include "platform/DateTime.h"

namespace vel::test {

class FakeClock final : public Clock {
public:
    explicit FakeClock(TDateTime start = 46000.5) : now_(start) {}
    TDateTime Now() const override { return now_; }
    void Set(TDateTime value) { now_ = value; }
    void AdvanceSeconds(double seconds) { now_ += seconds * kOneSecond; }

private:
    TDateTime now_;
};

}  // namespace vel::test
