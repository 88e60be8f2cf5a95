/*
 * Checks the conversion between a span in days and its "h m s" text in both directions. Tables fix
 * the expected text, value or error message for chosen inputs, and a last test sends many spans
 * through both functions and expects the text to stay the same. Spans are also made as differences
 * of date-times, since those carry rounding errors that a plain product does not.
 */
#include "core/DurationText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/DateTime.h"
#include "platform/Errors.h"

namespace vel {
namespace {

constexpr double kNanosecond = kOneSecond / 1e9;
constexpr TDateTime kSomeDay = 46000.5;

// A span as the clock makes it: the difference of two date-times.
double Elapsed(double seconds) {
    // Near day 46000 neighbouring doubles lie about 0.6 microseconds apart, so the result can be
    // off by some 0.3 microseconds.
    return (kSomeDay + seconds * kOneSecond) - kSomeDay;
}

TEST(DurationToStrTest, Table) {
    struct Case {
        double days;
        const char* text;
    };
    // The texts fit a span rounded to the millisecond and then cut to whole seconds: 0.9995 s
    // shows 1s, but 1.5 s shows 1s too. In a negative span just the hours carry the sign: -1 s is
    // -1 h + 59 min + 59 s.
    const std::vector<Case> cases = {
        {0, "0h 0m 0s"},
        {1, "24h 0m 0s"},
        {5 * kOneSecond, "0h 0m 5s"},
        {27 * kOneHour + 3 * kOneMinute, "27h 3m 0s"},
        {-kOneSecond, "-1h 59m 59s"},
        {-kOneHour - kOneMinute, "-2h 59m 0s"},
        {0.9995 * kOneSecond, "0h 0m 1s"},
        {0.998 * kOneSecond, "0h 0m 0s"},
        {2 * kOneSecond - 5 * kNanosecond, "0h 0m 2s"},
        {2 * kOneSecond + 5 * kNanosecond, "0h 0m 2s"},
        {Elapsed(2), "0h 0m 2s"},
        {Elapsed(59.99999999), "0h 1m 0s"},
        {Elapsed(3600), "1h 0m 0s"},
        {Elapsed(86399), "23h 59m 59s"},
        {1.5 * kOneSecond, "0h 0m 1s"},
        // One millisecond short of a second: only extended precision keeps the
        // products below the whole second here (double would show 1s and 2s).
        {kOneSecond - kOneMillisecond, "0h 0m 0s"},
        {2.0 / 86400 - kOneMillisecond, "0h 0m 1s"},
        {1000 * 366.0, "8784000h 0m 0s"},
        {1e9, "24000000000h 0m 0s"},  // beyond 32 bits: hours still written whole
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DurationToStr(c.days), c.text) << c.days;
    }
}

TEST(DurationToStrTest, SpansFromDamagedFilesStillGiveText) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double days : {inf, -inf, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                        std::numeric_limits<double>::denorm_min(), 1e19, -1e19}) {
        const std::string text = DurationToStr(days);
        EXPECT_FALSE(text.empty()) << days;
        EXPECT_NE(text.find("h "), std::string::npos) << days;
    }
    // 1e19 days are 2.4e20 hours, 21 digits and more than 64 bits hold.
    EXPECT_EQ(DurationToStr(1e19).substr(0, 21), "240000000000000000000");
    // Not a length at all: shown as none rather than "nanh nanm nans".
    EXPECT_EQ(DurationToStr(inf), "0h 0m 0s");
    EXPECT_EQ(DurationToStr(-inf), "0h 0m 0s");
    EXPECT_EQ(DurationToStr(std::numeric_limits<double>::quiet_NaN()), "0h 0m 0s");
    EXPECT_EQ(DurationToStr(-std::numeric_limits<double>::quiet_NaN()), "0h 0m 0s");
}

TEST(StrToDurationTest, Table) {
    struct Case {
        const char* text;
        double days;
    };
    // The first three runs of ASCII digits count and what stands around them is skipped. No part
    // is limited to 59: 90 minutes are 90 / 1440 = 0.0625 days.
    const std::vector<Case> cases = {
        {"00h 00m 00s", 0},
        {"1h 30m 0s", 0.0625},
        {"  1h   30m   0s", 0.0625},
        {"1 30 0", 0.0625},
        {"0h 90m 0s", 0.0625},
        {"12:34:56", (12 * 3600 + 34 * 60 + 56) * kOneSecond},
        {"-5h 3m 2s", (5 * 3600 + 3 * 60 + 2) * kOneSecond},  // "-" is just skipped
        {"1h 2m 3s 4 and more", (3600 + 2 * 60 + 3) * kOneSecond},
        {"x1y2z3", (3600 + 2 * 60 + 3) * kOneSecond},
        {"\xd9\xa1h 1h 0m 0s", kOneHour},  // a non-ASCII digit is not a digit
        {"0000000000007h 0m 0s", 7 * kOneHour},
        {"2147483647h 0m 0s", 2147483647 * kOneHour},
        {"0h 0m 86400s", 1},
    };
    for (const Case& c : cases) {
        // The tolerance is absolute up to one day and grows with the value beyond it, as the
        // spacing of doubles does.
        EXPECT_NEAR(StrToDuration(c.text), c.days, 1e-15 * std::max(1.0, c.days)) << c.text;
    }
}

TEST(StrToDurationTest, Failures) {
    struct Case {
        std::string text;
        const char* message;
    };
    // Fewer than three numbers give "Invalid input."; a number above 2147483647, the largest
    // signed 32-bit value, is named in the message.
    const std::vector<Case> cases = {
        {"", "Invalid input."},
        {"hours, minutes and seconds", "Invalid input."},
        {"1h 2m", "Invalid input."},
        {"1h 2m s", "Invalid input."},
        {"\xd9\xa1:\xd9\xa2:\xd9\xa3", "Invalid input."},
        {"99999999999h 0m 0s", "'99999999999' is not a valid integer value"},
        {"0h 2147483648m 0s", "'2147483648' is not a valid integer value"},
        {"1h 2m 99999999999999999999s", "'99999999999999999999' is not a valid integer value"},
        {std::string("1h\0 2m", 6), "Invalid input."},
    };
    for (const Case& c : cases) {
        try {
            StrToDuration(c.text);
            // Reached when nothing was thrown; another type of exception is not caught here and
            // fails the test as well.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}

TEST(DurationTextTest, TextReadBackGivesTheSameText) {
    // Every second of the first 30 hours, then coarser steps far out; each span
    // also a few nanoseconds either side and as a difference of date-times.
    auto check = [](double days) {
        const std::string text = DurationToStr(days);
        EXPECT_EQ(DurationToStr(StrToDuration(text)), text) << days;
    };
    for (int s = 0; s < 30 * 3600; ++s) {
        check(s * kOneSecond);
        check(s * kOneSecond + 3 * kNanosecond);
        // Zero is left out because the span would be negative, and reading text back skips the
        // minus sign.
        if (s > 0) check(s * kOneSecond - 3 * kNanosecond);
        check(Elapsed(s + 0.25));
    }
    // Steps grow by half, and the end stays below 2147483647 hours, the most that can be read
    // back.
    for (long long s = 30 * 3600; s < 2'000'000'000LL * 3600; s = s * 3 / 2 + 7) {
        check(static_cast<double>(s) * kOneSecond);
    }
}

}  // namespace
}  // namespace vel
