/*
 * Checks LocalTimeline, which turns wall-clock values into UTC instants and back, on ordinary days
 * and around clock changes. The tests build a timeline from a first day, a last day and a function
 * giving the UTC offset, then question its jumps, conversions and regular days. The offsets come
 * from hand-written tables, except that the last test compares the system's rules with such a
 * table. Instants are days held in a double, so they are compared within a fraction of a second.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "report/LocalTimeline.h"
#include "tests/report/ReportTestSupport.h"

namespace vel::test {
namespace {

constexpr double kSecond = 1.0 / 86400;

// UTC instant (days) of a UTC date and time.
double Utc(int y, int mo, int d, int h = 0, int mi = 0) {
    return Local(y, mo, d, h, mi);
}

TEST(LocalTimelineTest, FindsTheJumpsToTheSecond) {
    const LocalTimeline t(Day(2026, 1, 1), Day(2026, 12, 31), CentralEurope());
    ASSERT_EQ(t.Jumps().size(), 2u);
    EXPECT_NEAR(t.Jumps()[0].Utc, Utc(2026, 3, 29, 1), kSecond / 10);
    EXPECT_NEAR(t.Jumps()[0].After - t.Jumps()[0].Before, Hours(1), 1e-12);
    EXPECT_NEAR(t.Jumps()[1].Utc, Utc(2026, 10, 25, 1), kSecond / 10);
    EXPECT_NEAR(t.Jumps()[1].After - t.Jumps()[1].Before, -Hours(1), 1e-12);
}

TEST(LocalTimelineTest, ConvertsAroundTheJumps) {
    const LocalTimeline t(Day(2026, 3, 1), Day(2026, 11, 30), CentralEurope());
    // Winter time is UTC+1 and summer time UTC+2. 01:30 on 29 March is 00:30 UTC; 02:30 that day
    // never shows, so it gives the jump at 01:00 UTC. 02:30 on 25 October shows at 00:30 and at
    // 01:30 UTC, and ToUtc picks the earlier.
    const struct {
        const char* What;
        TDateTime Local;
        double Utc;
    } cases[] = {
        {"winter", Local(2026, 3, 29, 1, 30), Utc(2026, 3, 29, 0, 30)},
        {"skipped hour: the moment of the jump", Local(2026, 3, 29, 2, 30), Utc(2026, 3, 29, 1)},
        {"summer", Local(2026, 3, 29, 3, 30), Utc(2026, 3, 29, 1, 30)},
        {"hour shown twice: the first time", Local(2026, 10, 25, 2, 30), Utc(2026, 10, 25, 0, 30)},
        {"winter again", Local(2026, 10, 25, 3, 30), Utc(2026, 10, 25, 2, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_NEAR(t.ToUtc(c.Local), c.Utc, kSecond / 100);
    }
    // Back from UTC; the second showing of 02:30 too.
    EXPECT_NEAR(t.ToLocal(Utc(2026, 3, 29, 1, 30)), Local(2026, 3, 29, 3, 30), kSecond / 100);
    // 01:30 UTC plus 1 h and 00:30 UTC plus 2 h both show 02:30, so going to local time and back
    // loses an hour for the later one.
    EXPECT_NEAR(t.ToLocal(Utc(2026, 10, 25, 1, 30)), Local(2026, 10, 25, 2, 30), kSecond / 100);
    EXPECT_NEAR(t.ToLocal(Utc(2026, 10, 25, 0, 30)), Local(2026, 10, 25, 2, 30), kSecond / 100);
}

TEST(LocalTimelineTest, DaysOfTheJumpsAreNotRegular) {
    const LocalTimeline t(Day(2026, 1, 1), Day(2026, 12, 31), CentralEurope());
    EXPECT_FALSE(t.IsRegularDay(Day(2026, 3, 29)));
    EXPECT_FALSE(t.IsRegularDay(Day(2026, 10, 25)));
    for (int d : {Day(2026, 3, 28), Day(2026, 3, 30), Day(2026, 10, 24), Day(2026, 10, 26)}) {
        EXPECT_TRUE(t.IsRegularDay(d)) << DayText(d);
    }
    // The length of the days in real time: 23 h, 25 h, 24 h.
    EXPECT_NEAR(t.ToUtc(Day(2026, 3, 30)) - t.ToUtc(Day(2026, 3, 29)), Hours(23), kSecond / 100);
    EXPECT_NEAR(t.ToUtc(Day(2026, 10, 26)) - t.ToUtc(Day(2026, 10, 25)), Hours(25), kSecond / 100);
    EXPECT_NEAR(t.ToUtc(Day(2026, 10, 27)) - t.ToUtc(Day(2026, 10, 26)), Hours(24), kSecond / 100);
}

TEST(LocalTimelineTest, ClocksThatJumpAtMidnight) {
    const LocalTimeline t(Day(2026, 9, 1), Day(2027, 3, 31), MidnightJumps());
    ASSERT_EQ(t.Jumps().size(), 2u);
    // 2026-10-04 begins at 01:00 local, the moment of the jump; it lasts 23 h.
    EXPECT_NEAR(t.ToUtc(Day(2026, 10, 4)), Utc(2026, 10, 4, 3), kSecond / 100);
    // Midnight at -3 h would be 03:00 UTC, the moment the clock moves on to 01:00 at -2 h, so
    // 00:00 and 01:00 give one instant.
    EXPECT_NEAR(t.ToUtc(Local(2026, 10, 4, 1)), Utc(2026, 10, 4, 3), kSecond / 100);
    EXPECT_NEAR(t.ToUtc(Day(2026, 10, 5)) - t.ToUtc(Day(2026, 10, 4)), Hours(23), kSecond / 100);
    // 2027-02-20 shows 23:00 to 24:00 twice and lasts 25 h.
    EXPECT_NEAR(t.ToUtc(Day(2027, 2, 21)) - t.ToUtc(Day(2027, 2, 20)), Hours(25), kSecond / 100);
    // The repeated hour belongs to the 20th, so that is the irregular day, although the jump is
    // written as midnight of the 21st.
    EXPECT_FALSE(t.IsRegularDay(Day(2027, 2, 20)));
    EXPECT_FALSE(t.IsRegularDay(Day(2026, 10, 4)));
}

TEST(LocalTimelineTest, NoJumpsInAFixedZone) {
    const LocalTimeline t(Day(2026, 1, 1), Day(2027, 12, 31), FixedZone(-5 * 3600));
    EXPECT_TRUE(t.Jumps().empty());
    EXPECT_NEAR(t.ToUtc(Local(2026, 6, 1, 12)), Utc(2026, 6, 1, 17), kSecond / 100);
    EXPECT_NEAR(t.ToLocal(Utc(2026, 6, 1, 2)), Local(2026, 5, 31, 21), kSecond / 100);
}

// The system's own rules, given as a POSIX TZ value so that no zone file is needed.
class SystemZone : public ::testing::Test {
protected:
    // POSIX offsets count westwards, so -1 means UTC+1. Both changes, at 02:00 winter time in
    // March and 03:00 summer time in October, fall at 01:00 UTC, as in CentralEurope().
    void SetUp() override {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
    }
    // The environment belongs to the whole process: without the reset and the second tzset, later
    // tests would run in this zone.
    void TearDown() override {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(SystemZone, SystemRulesGiveTheSameJumps) {
    const LocalTimeline system(Day(2026, 1, 1), Day(2027, 12, 31), SystemUtcOffset());
    const LocalTimeline table(Day(2026, 1, 1), Day(2027, 12, 31), CentralEurope());
    // Two jumps a year over two years. The sizes are asserted because the loop indexes both lists.
    ASSERT_EQ(system.Jumps().size(), 4u);
    ASSERT_EQ(system.Jumps().size(), table.Jumps().size());
    for (std::size_t i = 0; i < table.Jumps().size(); ++i) {
        EXPECT_NEAR(system.Jumps()[i].Utc, table.Jumps()[i].Utc, kSecond / 10) << i;
        EXPECT_NEAR(system.Jumps()[i].After, table.Jumps()[i].After, 1e-12) << i;
    }
}

}  // namespace
}  // namespace vel::test
