#pragma once
// A sum of session lengths that is exact, so it is the same in any order and a
// length can be taken out again: a tick replaces one length without a new sum.
// Each length counts as a whole number of 2^-72 days (2e-17 s), so a length loses
// only what lies below that, and a million of them stay within 1e-11 s of their
// true sum; the total's one rounding is to a double at the end. A million lengths
// of 0.0075 days add up to 7500, where a plain double sum is off by more than the
// millisecond that the duration text adds.
// A length that is not finite counts as no time, as it is shown. Lengths over
// 2^24 days (46,000 years; only a damaged file has them) are summed apart,
// compensated, in list order: adding or removing one of those one at a time
// leaves that part stale, and the owner sums its list afresh (Stale).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "core/CompensatedSum.h"

namespace vel {

class ExactSum {
public:
    void Add(double length) { Take(length, false); }
    // A length added before.
    void Remove(double length) { Take(length, true); }

    // Adds length(item) for each item of [first, last), in order.
    template <class T, class Length>
    void AddEach(const T* first, const T* last, Length length);

    double Value() const { return static_cast<double>(units_) * 0x1p-72 + outliers_.Value(); }

    // A length over 2^24 days was added or removed one at a time since the last sum
    // of the whole list: Value is then not the list's total.
    bool Stale() const { return stale_; }

private:
    static constexpr double kLargest = 0x1p24;
    // Added to a length of at most 2^31 days, kWhole leaves it rounded to 2^-20
    // days, its difference in bits from kWhole that many 2^-20 days (the sum stays
    // in kWhole's binade). kFine does the same with 2^-72 days for what is left, at
    // most 2^-21 days.
    static constexpr double kWhole = 0x1.8p32;
    static constexpr double kFine = 0x1.8p-20;
    static constexpr int kFinePerWholeBits = 52;  // 2^-20 / 2^-72 = 2^52
    // So many lengths' bits sum within 64 bits: 2^11 * 2^51 (the largest fine part).
    static constexpr std::size_t kBlock = 2048;

    static std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }
    // count lengths' sums of kWhole and kFine bits, in 2^-72 days.
    static __int128 Units(std::uint64_t wholeBits, std::uint64_t fineBits, std::size_t count) {
        const auto whole = static_cast<std::int64_t>(wholeBits - count * Bits(kWhole));
        const auto fine = static_cast<std::int64_t>(fineBits - count * Bits(kFine));
        return static_cast<__int128>(whole) * (static_cast<__int128>(1) << kFinePerWholeBits) +
               fine;
    }

    void Take(double length, bool remove) {
        if (!(std::fabs(length) <= kLargest)) {
            if (std::isfinite(length)) stale_ = true;
            return;
        }
        const double rounded = length + kWhole;
        const __int128 units = Units(Bits(rounded), Bits(length - (rounded - kWhole) + kFine), 1);
        units_ += remove ? -units : units;
    }

    __int128 units_ = 0;  // 2^-72 days
    CompensatedSum outliers_;
    bool stale_ = false;
};

template <class T, class Length>
void ExactSum::AddEach(const T* first, const T* last, Length length) {
    // Two lengths at a time in the compiler's vectors, without a branch: a length
    // that is no plain term adds 0 (kWhole's and kFine's own bits) and is looked
    // at again after its block.
    using Pair = double __attribute__((vector_size(2 * sizeof(double))));
    using PairBits = std::uint64_t __attribute__((vector_size(2 * sizeof(double))));
    constexpr std::uint64_t kNoSign = ~(std::uint64_t{1} << 63);
    constexpr PairBits kMagnitudeBits = {kNoSign, kNoSign};
    PairBits wholeBits{};
    PairBits fineBits{};
    PairBits outliers{};
    const auto add = [&](Pair x) {
        const Pair magnitude = (Pair)((PairBits)x & kMagnitudeBits);
        const auto plain = (PairBits)(magnitude <= kLargest);
        outliers |= ~plain;
        const Pair term = (Pair)((PairBits)x & plain);
        const Pair rounded = term + kWhole;
        wholeBits += (PairBits)rounded;
        fineBits += (PairBits)(term - (rounded - kWhole) + kFine);
    };
    while (first != last) {
        // Whole pairs; a last odd length is paired with 0, which adds nothing.
        const auto count = std::min(kBlock, static_cast<std::size_t>(last - first));
        wholeBits = fineBits = outliers = PairBits{};
        std::size_t i = 0;
        for (; i + 2 <= count; i += 2) add(Pair{length(first[i]), length(first[i + 1])});
        if (i < count) add(Pair{length(first[i]), 0.0});
        const std::size_t terms = (count + 1) / 2 * 2;
        units_ += Units(wholeBits[0] + wholeBits[1], fineBits[0] + fineBits[1], terms);
        if ((outliers[0] | outliers[1]) != 0) {
            for (i = 0; i < count; ++i) {
                const double x = length(first[i]);
                if (!(std::fabs(x) <= kLargest) && std::isfinite(x)) outliers_.Add(x);
            }
        }
        first += count;
    }
}

}  // namespace vel
