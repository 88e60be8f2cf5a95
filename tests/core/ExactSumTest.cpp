#include "core/ExactSum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace vel {
namespace {

double SumOf(const std::vector<double>& lengths) {
    ExactSum sum;
    sum.AddEach(lengths.data(), lengths.data() + lengths.size(), [](double x) { return x; });
    return sum.Value();
}

// Lengths that are whole numbers of 2^-72 days come out as they went in, one
// alone or a pair of equal ones, added one at a time or all at once: the
// roundings at 2^-20 and 2^-72 days (ties included) lose nothing.
TEST(ExactSumTest, LengthsOnTheGridComeOutExactly) {
    const double cases[] = {0.0,
                            1.0,
                            -1.0,
                            0.0075,
                            0x1p-21,  // a tie at 2^-20, rounded down to even
                            0x3p-21,  // a tie rounded up
                            -0x3p-21,
                            0x1.fffffffffffffp-1,
                            1e6 + 0x1p-30,
                            0x1p24,  // the largest length summed exactly
                            -0x1p24,
                            0x1p-72,
                            0x1.23456789abcdep-20};
    for (const double x : cases) {
        SCOPED_TRACE(x);
        ExactSum one;
        one.Add(x);
        EXPECT_EQ(one.Value(), x);
        EXPECT_EQ(SumOf({x}), x);
        one.Add(x);
        EXPECT_EQ(one.Value(), 2 * x);
        EXPECT_EQ(SumOf({x, x}), 2 * x);
    }
}

// Thousands of lengths of every size, over several blocks: the same total in any
// order, one at a time or all at once, within a few units in the last place of
// the true one; taking them out again leaves exactly nothing.
TEST(ExactSumTest, SameInAnyOrderAndTakenOutWithoutTrace) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> lengths;
    for (int i = 0; i < 5001; ++i) {
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 60) - 40);
        lengths.push_back((random() % 5 == 0 ? -1 : 1) * unit(random) * scale);
    }
    long double reference = 0;
    for (const double x : lengths) reference += x;

    const double inOrder = SumOf(lengths);
    EXPECT_NEAR(inOrder, static_cast<double>(reference), std::abs(inOrder) * 1e-15);

    std::vector<double> shuffled = lengths;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(SumOf(shuffled)), std::bit_cast<std::uint64_t>(inOrder));

    ExactSum oneByOne;
    for (const double x : shuffled) oneByOne.Add(x);
    EXPECT_EQ(oneByOne.Value(), inOrder);
    for (const double x : lengths) oneByOne.Remove(x);
    EXPECT_EQ(oneByOne.Value(), 0.0);
    EXPECT_FALSE(oneByOne.Stale());
}

// Lengths that are not finite count as nothing; those beyond the exact range are
// still summed, and added or taken out one at a time they mark the sum stale.
TEST(ExactSumTest, DamagedLengths) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(SumOf({0.25, nan, inf, -inf, 0.5}), 0.75);

    ExactSum plain;
    plain.Add(nan);
    plain.Add(-inf);
    plain.Remove(inf);
    EXPECT_EQ(plain.Value(), 0.0);
    EXPECT_FALSE(plain.Stale());

    // A plain double sum gives 2.2e-7 here.
    const double total = SumOf({1e9, 1e-7, -1e9, 1e-7});
    EXPECT_NEAR(total, 2e-7, 1e-20);

    ExactSum outlier;
    outlier.Add(0x1.0000000000001p24);
    EXPECT_TRUE(outlier.Stale());
    ExactSum removed;
    removed.Remove(-1e300);
    EXPECT_TRUE(removed.Stale());
}

}  // namespace
}  // namespace vel
