#pragma once
// A running sum whose rounding error stays a few units in the last place however
// many terms it takes (Neumaier's compensated summation): ExactSum's part for the
// lengths beyond its range.

#include <cmath>

namespace vel {

class CompensatedSum {
public:
    // Without a branch: the larger and the smaller of the two are picked by
    // selects, so a run of terms of changing size costs no mispredictions.
    void Add(double x) {
        const double t = sum_ + x;
        const bool sumLarger = std::fabs(sum_) >= std::fabs(x);
        const double larger = sumLarger ? sum_ : x;
        const double smaller = sumLarger ? x : sum_;
        // What the addition lost, taken from the smaller of the two.
        compensation_ += (larger - t) + smaller;
        sum_ = t;
    }

    // The sum so far; an infinite or NaN term gives the plain sum's value.
    double Value() const { return std::isfinite(sum_) ? sum_ + compensation_ : sum_; }

private:
    double sum_ = 0;
    double compensation_ = 0;
};

}  // namespace vel
