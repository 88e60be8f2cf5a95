/*
 * Checks the conversion between calendar fields and a day number that counts from 1899-12-30, with
 * the time of day as the fraction. Tables of named cases cover encoding with decoding back, fields
 * that must be refused, and values that only decoding can meet. A sweep over years 1 to 9999 then
 * looks for any date that does not come back the same, and a last test holds the system clock
 * against the C library's local time.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

#include <time.h>
#include <ostream>

#include <cmath>
#include <limits>

namespace vel {
namespace {

DateTimeParts Parts(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return DateTimeParts{y, mo, d, h, mi, s, ms};
}

void ExpectSameParts(const DateTimeParts& expected, const DateTimeParts& actual) {
    EXPECT_EQ(expected.Year, actual.Year);
    EXPECT_EQ(expected.Month, actual.Month);
    EXPECT_EQ(expected.Day, actual.Day);
    EXPECT_EQ(expected.Hour, actual.Hour);
    EXPECT_EQ(expected.Minute, actual.Minute);
    EXPECT_EQ(expected.Second, actual.Second);
    EXPECT_EQ(expected.Millisecond, actual.Millisecond);
}

struct EncodeCase {
    const char* label;
    DateTimeParts parts;
    double value;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.label;
}

class EncodeDecodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeDecodeTest, EncodesToTheDayNumberAndDecodesBack) {
    const EncodeCase& c = GetParam();
    // An unlikely start value, so a success that stores nothing would show.
    TDateTime value = -12345;
    ASSERT_TRUE(TryEncodeDateTime(c.parts, value));
    // Doubles near 45000 lie about 7e-12 apart, so for present-day dates this tolerance admits
    // only the identical value; it gives slack only close to zero.
    EXPECT_NEAR(c.value, value, 1e-12);
    ExpectSameParts(c.parts, DecodeDateTime(value));
}

// Below zero the whole part counts days back while the fraction still runs forward from midnight:
// 06:00 on 1899-12-29 is day -1 and a quarter, written -1.25, not -0.75. 1900-03-01 is 61 because
// January 1 is 2 and 31 + 28 days follow; a leap day would make it 62.
INSTANTIATE_TEST_SUITE_P(
    Calendar, EncodeDecodeTest,
    ::testing::Values(EncodeCase{"Epoch", Parts(1899, 12, 30), 0},
                      EncodeCase{"DayAfterEpoch", Parts(1899, 12, 31), 1},
                      EncodeCase{"Noon", Parts(1899, 12, 30, 12), 0.5},
                      EncodeCase{"Year1900IsNoLeapYear", Parts(1900, 3, 1), 61},
                      EncodeCase{"Leap2000", Parts(2000, 2, 29), 36585},
                      EncodeCase{"Leap2024", Parts(2024, 2, 29), 45351},
                      EncodeCase{"AfterLeapDay", Parts(2024, 3, 1, 6), 45352.25},
                      EncodeCase{"LastMillisecond", Parts(2024, 5, 1, 23, 59, 59, 999),
                                 45413 + 86399999.0 / 86400000},
                      EncodeCase{"DayBeforeEpochAtNoon", Parts(1899, 12, 29, 12), -1.5},
                      EncodeCase{"DayBeforeEpochMorning", Parts(1899, 12, 29, 6), -1.25},
                      EncodeCase{"FirstValidDay", Parts(1, 1, 1), -693593},
                      EncodeCase{"LastValidDay", Parts(9999, 12, 31, 23, 59, 59),
                                 2958465 + 86399.0 / 86400}),
    [](const auto& info) { return std::string(info.param.label); });

struct InvalidCase {
    const char* label;
    DateTimeParts parts;
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.label;
}

class EncodeRejectsTest : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(EncodeRejectsTest, LeavesResultAlone) {
    // A refused date must leave the caller's variable as it was, so it starts with a value to
    // compare.
    TDateTime value = 42;
    EXPECT_FALSE(TryEncodeDateTime(GetParam().parts, value));
    EXPECT_EQ(42, value);
}

// Each case puts one field out of range and keeps the others valid, so a refusal points to that
// field. 1900 has no February 29, being divisible by 100 but not by 400.
INSTANTIATE_TEST_SUITE_P(
    Fields, EncodeRejectsTest,
    ::testing::Values(
        InvalidCase{"Year0", Parts(0, 1, 1)}, InvalidCase{"Year10000", Parts(10000, 1, 1)},
        InvalidCase{"Month0", Parts(2024, 0, 1)}, InvalidCase{"Month13", Parts(2024, 13, 1)},
        InvalidCase{"Day0", Parts(2024, 1, 0)}, InvalidCase{"Feb29In2023", Parts(2023, 2, 29)},
        InvalidCase{"Feb29In1900", Parts(1900, 2, 29)}, InvalidCase{"April31", Parts(2023, 4, 31)},
        InvalidCase{"Hour24", Parts(2024, 1, 1, 24)},
        InvalidCase{"NegativeHour", Parts(2024, 1, 1, -1)},
        InvalidCase{"Minute60", Parts(2024, 1, 1, 0, 60)},
        InvalidCase{"Second60", Parts(2024, 1, 1, 0, 0, 60)},
        InvalidCase{"Millisecond1000", Parts(2024, 1, 1, 0, 0, 0, 1000)}),
    [](const auto& info) { return std::string(info.param.label); });

struct DecodeCase {
    const char* label;
    double value;
    DateTimeParts parts;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.label;
}

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, SplitsIntoFields) {
    ExpectSameParts(GetParam().parts, DecodeDateTime(GetParam().value));
}

constexpr double kMs = 1.0 / 86400000;

// Rounding to the millisecond can carry into the date, and below zero the carry must still go
// forward in time. In SameBeforeTheEpoch the whole part -3 is 1899-12-27 and the fraction rounds
// up to a full day, giving 1899-12-28, though the number itself lies next to -4. The valid days
// run from -693593 to 2958465; the cases just outside, like the huge and non-finite ones, give
// all-zero fields.
INSTANTIATE_TEST_SUITE_P(
    Values, DecodeTest,
    ::testing::Values(
        // The time of day before the epoch is the fraction's magnitude.
        DecodeCase{"NegativeHalf", -0.5, Parts(1899, 12, 30, 12)},
        DecodeCase{"NegativeDayAndQuarter", -2.75, Parts(1899, 12, 28, 18)},
        DecodeCase{"RoundsUpPastHalfAMillisecond", 0.5 + 999.6 * kMs,
                   Parts(1899, 12, 30, 12, 0, 1)},
        DecodeCase{"RoundsDownBelowHalfAMillisecond", 0.5 + 999.4 * kMs,
                   Parts(1899, 12, 30, 12, 0, 0, 999)},
        DecodeCase{"LastFractionOfADayIsTheNextMidnight", 45351 + 86399999.6 * kMs,
                   Parts(2024, 3, 1)},
        // Before the epoch too, a time rounded up to midnight is the start of the day after.
        DecodeCase{"SameBeforeTheEpoch", -(3 + 86399999.6 * kMs), Parts(1899, 12, 28)},
        DecodeCase{"LastMomentOfTheDayBeforeTheEpoch", -1.99999999999, Parts(1899, 12, 30)},
        DecodeCase{"LastMomentOfTheEpochDayFromBelowZero", -0.99999999999, Parts(1899, 12, 31)},
        DecodeCase{"YearEndRollsOver", 45657 + 86399999.7 * kMs, Parts(2025, 1, 1)},
        // Values a damaged file may hold decode to empty fields instead of garbage.
        DecodeCase{"BeyondYear9999", 2958466.5, Parts(0, 0, 0)},
        DecodeCase{"BeforeYear1", -693594.5, Parts(0, 0, 0)},
        DecodeCase{"Huge", 1e300, Parts(0, 0, 0)},
        DecodeCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), Parts(0, 0, 0)},
        DecodeCase{"Infinite", -std::numeric_limits<double>::infinity(), Parts(0, 0, 0)}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DateTimeRoundTrip, EveryDayOfTheValidRangeAtShiftingTimes) {
    int mismatches = 0;
    int index = 0;
    for (int year = 1; year <= 9999; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day, ++index) {
                // The index moves the time along with the date: 100 is April 8 of year 1 at
                // 04:40:40.300. It ends near 3.7 million, so the products stay well within an int.
                const DateTimeParts parts = Parts(year, month, day, index % 24, index % 60,
                                                  (index * 7) % 60, (index * 13) % 1000);
                TDateTime value = 0;
                // The day loop runs to 31 in every month, so dates such as February 30 are passed
                // over here.
                if (!TryEncodeDateTime(parts, value)) continue;
                const DateTimeParts back = DecodeDateTime(value);
                if (back.Year != year || back.Month != month || back.Day != day ||
                    back.Hour != parts.Hour || back.Minute != parts.Minute ||
                    back.Second != parts.Second || back.Millisecond != parts.Millisecond) {
                    // Only the first five mismatches are printed, while the count goes on for the
                    // final check.
                    if (++mismatches <= 5) ADD_FAILURE() << year << "-" << month << "-" << day;
                }
            }
        }
    }
    EXPECT_EQ(0, mismatches);
}

TEST(SystemClockTest, ReadsTheLocalWallClock) {
    // Read before the clock under test and cut to whole seconds, so it can only lie at or before
    // now.
    const time_t before = ::time(nullptr);
    const TDateTime now = SystemClock().Now();
    tm local{};
    ASSERT_NE(nullptr, localtime_r(&before, &local));
    TDateTime expected = 0;
    ASSERT_TRUE(TryEncodeDateTime(Parts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                        local.tm_hour, local.tm_min, local.tm_sec),
                                  expected));
    // Same local second, or the next one if the clock ticked in between.
    EXPECT_GE(now, expected - kMs);
    // Two seconds, because now may be almost a full second past the cut value and the clock may
    // also have ticked over between the two readings.
    EXPECT_LT(now, expected + 2 * kOneSecond);
}

}  // namespace
}  // namespace vel
