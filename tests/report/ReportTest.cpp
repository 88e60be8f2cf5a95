/*
 * Checks how sessions are cut at local midnights and summed into days, ISO weeks and months. The
 * first tests are tables of sessions and expected hours that pass through RunOne, which calls
 * BuildReport, and on to ExpectGroups; later ones compare the report's quick way with its
 * session-by-session way, and both with the minute-by-minute count of NaiveSplitter. Reports hold
 * lengths in days while the tables give hours, hence the factors of 24. A zone is a function from
 * UTC seconds since 1970 to the offset in seconds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "report/Report.h"
#include "tests/report/ReportTestSupport.h"

namespace vel::test {
namespace {

constexpr double kTolerance = 1e-9;  // days: well below a millisecond

// A session as the tables write it: a begin in local time and a length of real time, which is not
// the wall-clock difference when the clocks change in between.
struct Piece {
    TDateTime Begin;
    double LengthHours;
};

struct Expected {
    const char* Label;
    double Hours;
};

// Groups must name each group of the range in order, those with zero hours included, since
// ExpectGroups compares the counts first.
struct TotalsCase {
    const char* What;
    std::vector<Piece> Sessions;
    DayRange Range;
    Grouping By;
    std::vector<Expected> Groups;
};

// Builds a report for one project, always with its sessions listed, so this takes the one-by-one
// way and not the quick one. Without a range the report finds the days itself. An index of -1
// means that no session is running; otherwise runningHours stands in for the stored length of that
// session.
Report RunOne(const std::vector<Piece>& pieces, std::optional<DayRange> range, Grouping by,
              const UtcOffsetFunction& zone, int runningIndex = -1, double runningHours = 0) {
    static std::vector<TSession> sessions;  // outlives the span the report reads
    sessions.clear();
    for (const Piece& p : pieces) sessions.push_back(TSession{p.Begin, Hours(p.LengthHours)});
    // Made after the list is filled, because a push_back may move the elements and leave the span
    // pointing at freed memory.
    const ProjectSessions project{"Alpha", sessions, runningIndex, Hours(runningHours)};
    ReportRequest request;
    request.Range = range;
    request.By = by;
    request.WithSessions = true;
    return BuildReport(std::span<const ProjectSessions>(&project, 1), request, zone);
}

// Fits reports of a single project: its share of each group must equal the group's total. A failed
// ASSERT here leaves this helper only, and the calling test goes on to its next row.
void ExpectGroups(const Report& r, const std::vector<Expected>& expected) {
    ASSERT_EQ(r.Groups.size(), expected.size());
    double sum = 0;
    for (std::size_t g = 0; g < expected.size(); ++g) {
        EXPECT_EQ(r.Groups[g].Label, expected[g].Label);
        // Both sides are in hours, so the tolerance in days is multiplied by 24 as well.
        EXPECT_NEAR(r.Groups[g].Total * 24, expected[g].Hours, kTolerance * 24)
            << r.Groups[g].Label;
        ASSERT_EQ(r.Groups[g].PerProject.size(), 1u);
        EXPECT_DOUBLE_EQ(r.Groups[g].PerProject[0], r.Groups[g].Total);
        sum += expected[g].Hours;
    }
    EXPECT_NEAR(r.Total * 24, sum, kTolerance * 24);
}

// Under a fixed offset each day has 24 hours. A session from 20:00 for 30 hours gives 4 + 24 + 2.
// In the week row, W53 runs to Sunday 3 January 2027 and so gets 1 + 2 + 1 = 4 hours; the other
// hour of the session begun at 23:00 that Sunday goes to W01 with the last one. A range whose last
// day lies before its first has no groups.
TEST(ReportTest, TotalsInAZoneWithoutJumps) {
    const DayRange dec21{Day(2026, 12, 21), Day(2026, 12, 21)};
    const DayRange dec21to23{Day(2026, 12, 21), Day(2026, 12, 23)};
    const TotalsCase cases[] = {
        {"within a day", {{Local(2026, 12, 21, 9), 2}}, dec21, Grouping::Day, {{"2026-12-21", 2}}},
        {"across midnight",
         {{Local(2026, 12, 21, 22), 4}},
         dec21to23,
         Grouping::Day,
         {{"2026-12-21", 2}, {"2026-12-22", 2}, {"2026-12-23", 0}}},
        {"across two midnights",
         {{Local(2026, 12, 21, 20), 30}},
         dec21to23,
         Grouping::Day,
         {{"2026-12-21", 4}, {"2026-12-22", 24}, {"2026-12-23", 2}}},
        {"ending at midnight",
         {{Local(2026, 12, 21, 22), 2}},
         dec21to23,
         Grouping::Day,
         {{"2026-12-21", 2}, {"2026-12-22", 0}, {"2026-12-23", 0}}},
        {"begun the day before the range",
         {{Local(2026, 12, 20, 23), 3}},
         dec21,
         Grouping::Day,
         {{"2026-12-21", 2}}},
        {"running past the range",
         {{Local(2026, 12, 21, 23), 3}},
         dec21,
         Grouping::Day,
         {{"2026-12-21", 1}}},
        {"wholly after the range",
         {{Local(2026, 12, 22, 1), 1}},
         dec21,
         Grouping::Day,
         {{"2026-12-21", 0}}},
        {"several on one day, one zero, one negative (left out)",
         {{Local(2026, 12, 21, 8), 1.5},
          {Local(2026, 12, 21, 10), 0},
          {Local(2026, 12, 21, 12), -1},
          {Local(2026, 12, 21, 14), 0.25}},
         dec21,
         Grouping::Day,
         {{"2026-12-21", 1.75}}},
        {"ISO weeks across the year's end",
         {{Local(2026, 12, 31, 10), 1},
          {Local(2027, 1, 1, 23), 2},
          {Local(2027, 1, 3, 23), 2},
          {Local(2027, 1, 4, 9), 1}},
         {Day(2026, 12, 28), Day(2027, 1, 10)},
         Grouping::Week,
         {{"2026-W53", 4}, {"2027-W01", 2}}},
        {"months across the year's end",
         {{Local(2026, 12, 31, 23), 2}, {Local(2027, 1, 4, 9), 1}},
         {Day(2026, 12, 1), Day(2027, 1, 31)},
         Grouping::Month,
         {{"2026-12", 1}, {"2027-01", 2}}},
        {"a range that cuts its weeks",
         {{Local(2026, 12, 23, 9), 1}, {Local(2026, 12, 29, 9), 2}, {Local(2026, 12, 31, 9), 4}},
         {Day(2026, 12, 23), Day(2026, 12, 30)},
         Grouping::Week,
         {{"2026-W52", 1}, {"2026-W53", 2}}},
        {"an empty range: its days, all zero",
         {{Local(2026, 12, 21, 9), 2}},
         {Day(2026, 6, 1), Day(2026, 6, 3)},
         Grouping::Day,
         {{"2026-06-01", 0}, {"2026-06-02", 0}, {"2026-06-03", 0}}},
        {"no days at all",
         {{Local(2026, 12, 21, 9), 2}},
         {Day(2026, 12, 22), Day(2026, 12, 21)},
         Grouping::Day,
         {}},
    };
    for (const TotalsCase& c : cases) {
        // Names the row, since a failure inside ExpectGroups would otherwise show the helper's
        // line alone.
        SCOPED_TRACE(c.What);
        ExpectGroups(RunOne(c.Sessions, c.Range, c.By, FixedZone(3600)), c.Groups);
    }
}

// In 2026 the clocks go forward on 29 March, a day of 23 hours, and back on 25 October, one of 25.
// From 01:00 on the short day there is one hour to the jump and 21 from 03:00 to midnight, so 22
// of the 23 hours stay and one moves to the next day. Plain wall-clock arithmetic would keep all
// 23.
TEST(ReportTest, DaylightSavingDaysHoldTheRealTime) {
    const DayRange march{Day(2026, 3, 28), Day(2026, 3, 30)};
    const DayRange october{Day(2026, 10, 24), Day(2026, 10, 26)};
    const TotalsCase cases[] = {
        {"the whole short day and one hour more",
         {{Local(2026, 3, 29, 0), 24}},
         march,
         Grouping::Day,
         {{"2026-03-28", 0}, {"2026-03-29", 23}, {"2026-03-30", 1}}},
        {"from 01:00 for 23 h: the day has only 22 left",
         {{Local(2026, 3, 29, 1), 23}},
         march,
         Grouping::Day,
         {{"2026-03-28", 0}, {"2026-03-29", 22}, {"2026-03-30", 1}}},
        {"two hours over the jump stay on the day",
         {{Local(2026, 3, 29, 1, 30), 2}},
         march,
         Grouping::Day,
         {{"2026-03-28", 0}, {"2026-03-29", 2}, {"2026-03-30", 0}}},
        {"across the midnight before the jump",
         {{Local(2026, 3, 28, 22), 8}},
         march,
         Grouping::Day,
         {{"2026-03-28", 2}, {"2026-03-29", 6}, {"2026-03-30", 0}}},
        {"the whole long day",
         {{Local(2026, 10, 25, 0), 25}},
         october,
         Grouping::Day,
         {{"2026-10-24", 0}, {"2026-10-25", 25}, {"2026-10-26", 0}}},
        {"from 01:00 for 24.5 h: 24 h on the long day",
         {{Local(2026, 10, 25, 1), 24.5}},
         october,
         Grouping::Day,
         {{"2026-10-24", 0}, {"2026-10-25", 24}, {"2026-10-26", 0.5}}},
        {"across the midnight before the long day",
         {{Local(2026, 10, 24, 22), 5}},
         october,
         Grouping::Day,
         {{"2026-10-24", 2}, {"2026-10-25", 3}, {"2026-10-26", 0}}},
        {"a week with the short day holds 167 hours",
         {{Local(2026, 3, 23, 0), 168}},
         {Day(2026, 3, 23), Day(2026, 4, 5)},
         Grouping::Week,
         {{"2026-W13", 167}, {"2026-W14", 1}}},
    };
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.What);
        ExpectGroups(RunOne(c.Sessions, c.Range, c.By, CentralEurope()), c.Groups);
    }
}

// Here the jump touches the day's edge itself. From 22:00 for 4 hours, two reach midnight and two
// run from 01:00 to 03:00. From the first 23:30, half an hour passes, then 23:00 to midnight a
// second time, so 1.5 hours belong to the first day and 0.5 to the next.
TEST(ReportTest, ClocksThatJumpAtMidnight) {
    const TotalsCase cases[] = {
        {"into a day that begins at 01:00",
         {{Local(2026, 10, 3, 22), 4}},
         {Day(2026, 10, 3), Day(2026, 10, 4)},
         Grouping::Day,
         {{"2026-10-03", 2}, {"2026-10-04", 2}}},
        {"from the first 23:30 of a day that shows 23:00 twice",
         {{Local(2027, 2, 20, 23, 30), 2}},
         {Day(2027, 2, 20), Day(2027, 2, 21)},
         Grouping::Day,
         {{"2027-02-20", 1.5}, {"2027-02-21", 0.5}}},
    };
    for (const TotalsCase& c : cases) {
        SCOPED_TRACE(c.What);
        ExpectGroups(RunOne(c.Sessions, c.Range, c.By, MidnightJumps()), c.Groups);
    }
}

TEST(ReportTest, SessionEndsAreLocalWallClock) {
    const Report r =
        RunOne({{Local(2026, 3, 29, 1, 30), 2},
                {Local(2026, 10, 25, 1, 30), 2},
                {Local(2026, 6, 1, 23), 2},
                {Local(2026, 6, 1, 12), 0}},
               DayRange{Day(2026, 1, 1), Day(2026, 12, 31)}, Grouping::Month, CentralEurope());
    ASSERT_EQ(r.Sessions.size(), 4u);
    // A hundredth of a second, in days.
    const double s = 1.0 / 86400 / 100;
    EXPECT_NEAR(r.Sessions[0].End, Local(2026, 3, 29, 4, 30), s);   // over the skipped hour
    EXPECT_NEAR(r.Sessions[1].End, Local(2026, 10, 25, 2, 30), s);  // 02:30 the second time
    // The wall clock moved on by one hour only, from 01:30 to 02:30, so the real two hours show in
    // the UTC pair.
    EXPECT_NEAR(r.Sessions[1].UtcEnd - r.Sessions[1].UtcBegin, Hours(2), s);
    EXPECT_NEAR(r.Sessions[2].End, Local(2026, 6, 2, 1), s);
    // Summer time is two hours ahead of UTC, so 23:00 local is 21:00.
    EXPECT_NEAR(r.Sessions[2].UtcBegin, Local(2026, 6, 1, 21), s);
    EXPECT_EQ(r.Sessions[3].End, r.Sessions[3].Begin);
}

// The range includes the whole of its last day and ends at the midnight after it, so a session
// begun at exactly that midnight is outside. The one from 23:00 the evening before reaches in by
// an hour and is listed.
TEST(ReportTest, OnlySessionsThatTouchTheRangeAreListed) {
    const Report r =
        RunOne({{Local(2026, 12, 19, 9), 1},
                {Local(2026, 12, 20, 23), 2},
                {Local(2026, 12, 21, 9), 1},
                {Local(2026, 12, 22, 0), 1}},
               DayRange{Day(2026, 12, 21), Day(2026, 12, 21)}, Grouping::Day, FixedZone(0));
    ASSERT_EQ(r.Sessions.size(), 2u);
    // The begin stays as recorded, although it lies before the range; the cut affects the totals,
    // not the list.
    EXPECT_EQ(r.Sessions[0].Begin, Local(2026, 12, 20, 23));
    EXPECT_EQ(r.Sessions[1].Begin, Local(2026, 12, 21, 9));
}

TEST(ReportTest, RunningSessionCountsUpToNow) {
    // The list still holds the length of the last tick; the caller knows the length now.
    const Report r =
        RunOne({{Local(2026, 12, 21, 9), 1}, {Local(2026, 12, 21, 23), 0.25}},
               DayRange{Day(2026, 12, 21), Day(2026, 12, 22)}, Grouping::Day, FixedZone(0), 1, 2.5);
    // The running session counts 2.5 hours instead of the stored 0.25: one before midnight, which
    // joins the hour from 09:00, and 1.5 after it.
    ExpectGroups(r, {{"2026-12-21", 2}, {"2026-12-22", 1.5}});
    ASSERT_EQ(r.Sessions.size(), 2u);
    EXPECT_DOUBLE_EQ(r.Sessions[1].Length, Hours(2.5));
}

TEST(ReportTest, DaysOfARunningSessionAreThoseOfItsLengthNow) {
    // The list still says three days (a stretch taken off since), the clock one hour.
    const std::vector<TSession> sessions{{Local(2026, 12, 21, 9), 3.0}};
    const ProjectSessions project{"Alpha", sessions, 0, Hours(1)};
    // With the stored length the last day would be 24 December. The length of now has to be used
    // both here and in BuildReport, which picks its range from the same sessions when the request
    // has none.
    const DayRange days = DaysWithSessions(std::span(&project, 1));
    EXPECT_EQ(DayText(days.FirstDay), "2026-12-21");
    EXPECT_EQ(DayText(days.LastDay), "2026-12-21");
    const Report r = BuildReport(std::span(&project, 1), ReportRequest{}, FixedZone(0));
    EXPECT_EQ(r.Range, days);
    EXPECT_NEAR(r.Total * 24, 1, 1e-9);
}

TEST(ReportTest, ARunningIndexBeyondTheListIsNoSession) {
    // Sessions on one day, taken several at a time; the index names none of them.
    std::vector<TSession> day;
    for (int h = 0; h < 16; ++h) day.push_back({Local(2026, 12, 21, h), Hours(0.5)});
    // The span shows 10 of the 16 sessions, so the right total is 10 * 0.5 = 5 hours. The six
    // behind it lie on the same day in the same array: reading past the span would raise the total
    // by half an hour for each.
    const ProjectSessions project{"Alpha", std::span(day).first(10), 40, Hours(5)};
    ReportRequest request;
    request.Range = DayRange{Day(2026, 12, 21), Day(2026, 12, 21)};
    const Report r = BuildReport(std::span(&project, 1), request, FixedZone(0));
    EXPECT_NEAR(r.Total * 24, 5, 1e-9);
}

// A session counts if its begin is a number from 1900-01-01 on, its end is not past the last days
// of 9999, and its length lies between zero and 36525 days, both included. The rows sit on both
// sides of these limits, first each on its own and then all together.
TEST(ReportTest, DamagedSessionsAreLeftOutAndCounted) {
    const double nan = std::nan("");
    const double century = 36525 * 24.0;  // hours
    const struct {
        const char* What;
        Piece Session;
        bool Counts;
    } cases[] = {
        {"a good one", {Local(2026, 12, 21, 9), 1}, true},
        {"length not a number", {Local(2026, 12, 21, 10), nan}, false},
        {"begin not a number", {nan, 1}, false},
        {"begin before 1899-12-30", {-3.5, 1}, false},
        {"begin in 1899", {Local(1899, 12, 31, 12), 1}, false},
        {"begin at the first moment of 1900", {Local(1900, 1, 1), 1}, true},
        {"begin infinite", {INFINITY, 1}, false},
        {"length infinite", {Local(2026, 12, 21, 11), INFINITY}, false},
        {"begin far beyond 9999", {1e300, 1}, false},
        {"begin on 9999-12-31", {Local(9999, 12, 31, 1), 1}, false},
        {"end after 9999-12-30", {Local(9999, 12, 30, 23), 2}, false},
        {"length negative", {Local(2026, 12, 21, 12), -0.5}, false},
        {"length of 1e300 days", {Local(2026, 12, 21, 13), 1e300 * 24}, false},
        {"length beyond a hundred years", {Local(1950, 1, 1), century + 24}, false},
        {"length of exactly a hundred years", {Local(1950, 1, 1), century}, true},
        {"length zero", {Local(2026, 12, 21, 14), 0}, true},
    };
    std::vector<Piece> all;
    int damaged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // With no range given, the days come from the session itself, so a damaged one leaves the
        // range empty.
        const Report one = RunOne({c.Session}, std::nullopt, Grouping::Month, FixedZone(0));
        EXPECT_EQ(one.LeftOut, c.Counts ? 0 : 1);
        EXPECT_EQ(one.Sessions.size(), c.Counts ? 1u : 0u);
        EXPECT_EQ(one.Range.Empty(), !c.Counts);
        all.push_back(c.Session);
        damaged += c.Counts ? 0 : 1;
    }
    // The damaged sessions are counted whatever the range: 12 of the 16 rows, though the range is
    // one day. The 25 hours are 24 from the session of a hundred years and one from the good
    // session.
    const Report r =
        RunOne(all, DayRange{Day(2026, 12, 21), Day(2026, 12, 21)}, Grouping::Day, FixedZone(0));
    EXPECT_EQ(r.LeftOut, damaged);
    // The hundred years from 1950 cover the day whole.
    ExpectGroups(r, {{"2026-12-21", 25}});
}

TEST(ReportTest, ALongLengthIsCutToTheRange) {
    // Fifty years is within the length limit, so the session counts, and only its part inside the
    // two days is added: 12 hours to the first midnight, then 24.
    const Report r =
        RunOne({{Local(2026, 12, 21, 12), 50 * 365 * 24.0}},
               DayRange{Day(2026, 12, 21), Day(2026, 12, 22)}, Grouping::Day, FixedZone(0));
    ExpectGroups(r, {{"2026-12-21", 12}, {"2026-12-22", 24}});
}

TEST(ReportTest, WithoutARangeTheDaysOfTheSessions) {
    const Report r = RunOne({{Local(2026, 12, 30, 23), 2}, {Local(2026, 12, 21, 9), 1}},
                            std::nullopt, Grouping::Month, FixedZone(0));
    EXPECT_EQ(DayText(r.Range.FirstDay), "2026-12-21");
    // The session begun at 23:00 on the 30th ends at 01:00 on the 31st, so the last day is that of
    // an end and not of a begin.
    EXPECT_EQ(DayText(r.Range.LastDay), "2026-12-31");
    ExpectGroups(r, {{"2026-12", 3}});
    const Report none = RunOne({}, std::nullopt, Grouping::Day, FixedZone(0));
    EXPECT_TRUE(none.Range.Empty());
    EXPECT_TRUE(none.Groups.empty());
    EXPECT_EQ(none.Total, 0);
}

// Without a range the days are taken from the ends of the lists, which are in order of
// begin; a list out of order, or one whose long session outlasts its last, still gets
// every day its sessions touch.
TEST(ReportTest, WithoutARangeEverySessionCounts) {
    // In the third row the first session ends on 24 December, after the last one in the list; in
    // the last row neither end of the list can be used, so the days must come from the sessions
    // between them.
    const struct {
        const char* What;
        std::vector<Piece> Sessions;
        const char* First;
        const char* Last;
        double Hours;
    } cases[] = {
        {"in order",
         {{Local(2026, 12, 21, 9), 1}, {Local(2026, 12, 23, 9), 1}},
         "2026-12-21",
         "2026-12-23",
         2},
        {"the last crosses midnight",
         {{Local(2026, 12, 21, 9), 1}, {Local(2026, 12, 23, 23), 2}},
         "2026-12-21",
         "2026-12-24",
         3},
        {"a long one outlasts the last",
         {{Local(2026, 12, 21, 9), 72}, {Local(2026, 12, 22, 9), 1}},
         "2026-12-21",
         "2026-12-24",
         73},
        {"out of order",
         {{Local(2026, 12, 23, 9), 1}, {Local(2026, 12, 20, 9), 1}, {Local(2026, 12, 22, 9), 1}},
         "2026-12-20",
         "2026-12-23",
         3},
        {"damaged ends",
         {{NAN, 1}, {Local(2026, 12, 22, 9), 1}, {Local(2026, 12, 21, 9), 1}, {-1, 1}},
         "2026-12-21",
         "2026-12-22",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const Report r = RunOne(c.Sessions, std::nullopt, Grouping::Day, FixedZone(0));
        EXPECT_EQ(DayText(r.Range.FirstDay), c.First);
        EXPECT_EQ(DayText(r.Range.LastDay), c.Last);
        EXPECT_NEAR(r.Total * 24, c.Hours, 1e-8);
        // The same as the days found by looking at every session.
        static std::vector<TSession> sessions;
        sessions.clear();
        for (const Piece& p : c.Sessions)
            sessions.push_back(TSession{p.Begin, Hours(p.LengthHours)});
        // Without the last two values no session is running, as in the RunOne call above, so both
        // ways of finding the days see the same input.
        const ProjectSessions project{"Alpha", sessions};
        EXPECT_EQ(r.Range, DaysWithSessions(std::span(&project, 1)));
    }
}

// Sessions in order of begin take the quick ways (several of one day at once, the
// days found from the list's ends); listing the sessions takes them one by one. Both
// give the same days.
TEST(ReportTest, QuickWaysGiveTheSameDays) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> gap(0, Hours(3));
    // A rate of 1.5 gives a mean of two thirds of an hour, with some sessions much longer than
    // that.
    std::exponential_distribution<double> hours(1.5);
    std::vector<TSession> sessions;
    double at = Local(2026, 3, 1);
    for (int i = 0; i < 20000; ++i) {
        // The gap runs from begin to begin, so the list stays in order while sessions may overlap.
        at += gap(random);
        sessions.push_back(TSession{at, Hours(hours(random))});
    }
    // The two damaged sessions sit deep inside the list, so a stretch of sessions taken together
    // has to leave them out rather than add them up.
    sessions[5000].SessionLength = std::nan("");
    sessions[7000].SessionLength = -Hours(1);
    // The running session counts 30 hours, so it crosses a midnight whenever it began and cannot
    // be added to a single day.
    const ProjectSessions project{"Alpha", sessions, 12000, Hours(30)};
    for (Grouping by : {Grouping::Day, Grouping::Week}) {
        ReportRequest quick;
        quick.By = by;
        ReportRequest oneByOne = quick;
        oneByOne.WithSessions = true;
        // Neither request has a range, so this also checks that the report finds the same days as
        // DaysWithSessions.
        const Report a = BuildReport(std::span(&project, 1), quick, CentralEurope());
        const Report b = BuildReport(std::span(&project, 1), oneByOne, CentralEurope());
        EXPECT_EQ(a.Range, DaysWithSessions(std::span(&project, 1)));
        ASSERT_EQ(a.Groups.size(), b.Groups.size());
        for (std::size_t g = 0; g < a.Groups.size(); ++g) {
            // Adding the same parts in another order rounds differently, so the totals are
            // compared with a small tolerance.
            EXPECT_NEAR(a.Groups[g].Total, b.Groups[g].Total, 1e-9) << a.Groups[g].Label;
        }
        EXPECT_EQ(a.LeftOut, 2);
        // Nothing limits the range here, so the list holds all sessions but the two damaged ones.
        EXPECT_EQ(b.Sessions.size(), sessions.size() - 2);
    }
}

// The days of sessions as a person would count them, minute by minute of real time,
// asking the zone's rules for each minute's local day. Begins, lengths and the
// zones' jumps fall on whole minutes, so nothing lies between two steps.
class NaiveSplitter {
public:
    explicit NaiveSplitter(UtcOffsetFunction zone) : zone_(std::move(zone)) {}

    // Local seconds since 1899-12-30 of a UTC second since 1970.
    std::int64_t LocalAt(std::int64_t utc) const { return utc + zone_(utc) + kEpochShift; }

    // The first UTC second that shows local; a local time the clock skipped stands for
    // the moment of the jump, one it showed twice for the first time.
    std::int64_t UtcOf(std::int64_t local) const {
        // Reads the local time as if it were UTC, which is off by the zone's offset; 15 hours on
        // either side cover the offsets used here.
        const std::int64_t guess = local - kEpochShift;
        for (std::int64_t u = guess - 15 * 3600; u <= guess + 15 * 3600; u += 60) {
            // Scanning upward gives the earliest match. In Central Europe 02:30 on 29 March 2026
            // is skipped: 00:59 UTC shows 01:59 and 01:00 UTC shows 03:00, so 01:00 is returned.
            // On 25 October 02:30 is shown at 00:30 and 01:30 UTC, and 00:30 wins.
            if (LocalAt(u) >= local) return u;
        }
        ADD_FAILURE() << "no instant for local second " << local;
        return guess;
    }

    // Adds a session's seconds to the local days they lie on.
    void Add(std::int64_t beginLocal, std::int64_t lengthSeconds) {
        std::int64_t u = UtcOf(beginLocal);
        // Adds no time but creates the day's entry, so that a session of zero length still widens
        // the range taken from the first and last keys.
        if (lengthSeconds == 0) Days[FloorDiv(beginLocal, 86400)] += 0;
        for (std::int64_t left = lengthSeconds; left > 0; left -= 60, u += 60) {
            // The day is asked anew for each minute, so a jump needs no special case. The length
            // must be a multiple of 60 seconds.
            Days[FloorDiv(LocalAt(u), 86400)] += 60;
        }
    }

    // Kept in order of day, which lets the test read the first and last day from the two ends.
    std::map<int, std::int64_t> Days;  // seconds per local day

private:
    static constexpr std::int64_t kEpochShift = 25569LL * 86400;  // 1970 in 1899-based seconds
    static int FloorDiv(std::int64_t a, std::int64_t b) {
        // Division in C++ cuts toward zero, which would put -1 second on day 0; this gives -((1 +
        // 86399) / 86400) = -1.
        return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b));
    }
    UtcOffsetFunction zone_;
};

// Zones with daylight saving, each with the UTC seconds of its jumps in 2026 and 2027.
struct DaylightZone {
    const char* Name;
    UtcOffsetFunction Zone;
    std::vector<std::int64_t> Jumps;
};

std::vector<DaylightZone> DaylightZones() {
    // Takes the offset before the first jump and then pairs of a UTC instant and the offset from
    // that instant on; the instants are also kept apart, for placing sessions near them.
    const auto zone = [](const char* name, int first,
                         std::vector<std::pair<std::int64_t, int>> jumps) {
        std::vector<std::int64_t> at;
        for (const auto& j : jumps) at.push_back(j.first);
        return DaylightZone{name, ZoneOf(first, jumps), at};
    };
    // An example of the pairs: 03:00 UTC on 4 October 2026 is 00:00 at three hours behind UTC and
    // 01:00 at two behind, so that local day begins at 01:00.
    return {
        zone("Central Europe, at 02:00 and 03:00 local", 3600,
             {{UnixAt(2026, 3, 29, 1), 7200},
              {UnixAt(2026, 10, 25, 1), 3600},
              {UnixAt(2027, 3, 28, 1), 7200},
              {UnixAt(2027, 10, 31, 1), 3600}}),
        zone("jumps at local midnight", -3 * 3600,
             {{UnixAt(2026, 10, 4, 3), -2 * 3600}, {UnixAt(2027, 2, 21, 2), -3 * 3600}}),
        // Forward from 23:00 to 24:00, back from 01:00 to 00:00: the jumps touch midnight
        // from both sides.
        zone("jumps beside midnight", 2 * 3600,
             {{UnixAt(2026, 4, 10, 21), 3 * 3600},
              {UnixAt(2026, 9, 25, 22), 2 * 3600},
              {UnixAt(2027, 4, 9, 21), 3 * 3600},
              {UnixAt(2027, 9, 24, 22), 2 * 3600}}),
        // Half an hour, east of UTC by more than ten hours: local days begin on the UTC
        // day before.
        zone("half an hour, far east", 10 * 3600 + 1800,
             {{UnixAt(2026, 4, 4, 15), 10 * 3600 + 1800},
              {UnixAt(2026, 10, 3, 15, 30), 11 * 3600},
              {UnixAt(2027, 4, 3, 15), 10 * 3600 + 1800},
              {UnixAt(2027, 10, 2, 15, 30), 11 * 3600}}),
        // Far west: local days begin on the UTC day after.
        zone("far west", -10 * 3600,
             {{UnixAt(2026, 3, 8, 10), -9 * 3600},
              {UnixAt(2026, 11, 1, 9), -10 * 3600},
              {UnixAt(2027, 3, 14, 10), -9 * 3600},
              {UnixAt(2027, 11, 7, 9), -10 * 3600}}),
    };
}

// The report's quick ways (several sessions of one day at once, a day without a jump
// taken as wall-clock arithmetic) and its careful way, against the naive count, over
// random sessions of whole minutes, many of them on and around the days the clocks
// change.
TEST(ReportTest, DaysAsANaiveCountOfEveryMinuteGivesThem) {
    for (const DaylightZone& z : DaylightZones()) {
        SCOPED_TRACE(z.Name);
        std::mt19937 random(17);
        // Minutes since 1899-12-30: Local gives days, whole at midnight, and a day has 1440
        // minutes.
        std::uniform_int_distribution<std::int64_t> anyMinute(
            static_cast<std::int64_t>(Local(2026, 1, 1)) * 1440,
            static_cast<std::int64_t>(Local(2027, 12, 28)) * 1440);
        std::uniform_int_distribution<std::int64_t> nearJump(-36 * 60, 36 * 60);
        // Both ends of this distribution can be drawn, hence the size less one.
        std::uniform_int_distribution<std::size_t> whichJump(0, z.Jumps.size() - 1);
        std::uniform_int_distribution<int> kind(0, 9);
        std::uniform_int_distribution<std::int64_t> shortOne(0, 10), withinADay(1, 600),
            acrossDays(1, 2880);
        const NaiveSplitter probe(z.Zone);

        std::vector<TSession> sessions;
        NaiveSplitter naive(z.Zone);
        for (int i = 0; i < 3000; ++i) {
            std::int64_t beginMinute = anyMinute(random);
            if (i % 2 == 0) {
                // Local minutes around a jump, on either offset.
                const std::int64_t jumpLocal = probe.LocalAt(z.Jumps[whichJump(random)]) / 60;
                // Up to 36 hours before or after the jump, so a begin may be a local time that is
                // skipped or shown twice. The report and UtcOf must then choose the same moment.
                beginMinute = jumpLocal + nearJump(random);
            }
            const int k = kind(random);
            // One session in ten lasts 0 to 10 minutes, six up to ten hours and three up to two
            // days, so the quick way meets empty sessions, short ones and ones over midnight.
            const std::int64_t minutes = k == 0  ? shortOne(random)
                                         : k < 7 ? withinADay(random)
                                                 : acrossDays(random);
            sessions.push_back(
                TSession{beginMinute / 1440.0, static_cast<double>(minutes) / 1440.0});
            // The naive count gets whole seconds, while the report gets fractions of a day that
            // are mostly not exact; the comparison below therefore allows a millisecond.
            naive.Add(beginMinute * 60, minutes * 60);
        }
        // In order of begin, as the program keeps a list, so the quick ways are taken.
        std::sort(sessions.begin(), sessions.end(), [](const TSession& a, const TSession& b) {
            return a.SessionBegin < b.SessionBegin;
        });
        const ProjectSessions project{"Alpha", sessions};
        // The range is taken from the naive count, so the report has to fill the same days from
        // the first to the last.
        const DayRange range{naive.Days.begin()->first, naive.Days.rbegin()->first};
        // The days whose total differs from the naive count; the first few are named.
        const auto wrongDays = [&](const Report& r) {
            int wrong = 0;
            for (const ReportGroup& g : r.Groups) {
                const auto it = naive.Days.find(g.FirstDay);
                // A day within the range that no session touched has no entry and must be zero in
                // the report.
                const double expected = it == naive.Days.end() ? 0 : double(it->second);
                // The counter goes up for each wrong day, also after the fifth, so the returned
                // number is complete although five at most are printed.
                if (std::fabs(g.Total * 86400 - expected) > 1e-3 && ++wrong <= 5) {
                    ADD_FAILURE() << g.Label << ": " << g.Total * 86400 << " s, naive " << expected
                                  << " s";
                }
            }
            return wrong;
        };
        for (const bool withSessions : {false, true}) {
            SCOPED_TRACE(withSessions ? "one by one" : "quick");
            ReportRequest request;
            request.Range = range;
            request.WithSessions = withSessions;
            const Report r = BuildReport(std::span(&project, 1), request, z.Zone);
            // wrongDays walks the report's own groups and would not notice a missing day, so their
            // number is checked first.
            ASSERT_EQ(r.Groups.size(), static_cast<std::size_t>(range.DayCount()));
            EXPECT_EQ(wrongDays(r), 0);
        }
        // Without a range, the days are found from the list's ends: the same days.
        const Report open = BuildReport(std::span(&project, 1), ReportRequest{}, z.Zone);
        EXPECT_EQ(open.Range.FirstDay, range.FirstDay);
        // A day the report adds beyond the naive range is held to zero by the same check.
        EXPECT_EQ(wrongDays(open), 0);
    }
}

TEST(ReportTest, TotalsPerProject) {
    const std::vector<TSession> a{{Local(2026, 12, 21, 9), Hours(1)},
                                  {Local(2026, 12, 22, 9), Hours(2)}};
    const std::vector<TSession> b{{Local(2026, 12, 22, 23), Hours(3)}};
    // The order here fixes the order of Projects, PerProject and ProjectTotals, which the checks
    // below index by position.
    const ProjectSessions projects[] = {{"Alpha", a}, {"Beta", b}};
    ReportRequest request;
    request.Range = DayRange{Day(2026, 12, 21), Day(2026, 12, 23)};
    const Report r = BuildReport(projects, request, FixedZone(0));
    ASSERT_EQ(r.Projects, (std::vector<std::string>{"Alpha", "Beta"}));
    ASSERT_EQ(r.Groups.size(), 3u);
    // Rows are days, columns projects. Beta's three hours from 23:00 on the 22nd fall as one hour
    // on that day and two on the next.
    const double expected[3][2] = {{1, 0}, {2, 1}, {0, 2}};
    for (int g = 0; g < 3; ++g) {
        for (int p = 0; p < 2; ++p) {
            EXPECT_NEAR(r.Groups[g].PerProject[p] * 24, expected[g][p], 1e-8) << g << " " << p;
        }
        EXPECT_NEAR(r.Groups[g].Total * 24, expected[g][0] + expected[g][1], 1e-8);
    }
    EXPECT_NEAR(r.ProjectTotals[0] * 24, 3, 1e-8);
    EXPECT_NEAR(r.ProjectTotals[1] * 24, 3, 1e-8);
    EXPECT_NEAR(r.Total * 24, 6, 1e-8);
}

// Whatever the zone, time is neither made nor lost: over a range that holds every
// session, the total is the sum of the lengths.
TEST(ReportTest, CuttingKeepsEveryMoment) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> begin(Local(2026, 1, 1), Local(2027, 12, 1));
    // A rate of 0.2 gives a mean of five hours, so many sessions cross a midnight. The begins are
    // drawn in no order, and the list is left unsorted.
    std::exponential_distribution<double> hours(0.2);
    std::vector<TSession> sessions;
    double sum = 0;
    for (int i = 0; i < 5000; ++i) {
        sessions.push_back(TSession{begin(random), Hours(hours(random))});
        sum += sessions.back().SessionLength;
    }
    const ProjectSessions project{"Alpha", sessions};
    for (const auto& zone : {FixedZone(0), CentralEurope(), MidnightJumps()}) {
        for (Grouping by : {Grouping::Day, Grouping::Week, Grouping::Month}) {
            ReportRequest request;
            request.By = by;
            // Starts a month before the earliest begin and ends two months after the latest, which
            // leaves room for the sessions to lie inside whole.
            request.Range = DayRange{Day(2025, 12, 1), Day(2028, 1, 31)};
            const Report r = BuildReport(std::span(&project, 1), request, zone);
            // Both sums add thousands of rounded parts, so this tolerance is wider than the one
            // that compares the groups with the total.
            EXPECT_NEAR(r.Total, sum, 1e-7) << GroupingName(by);
            double groups = 0;
            for (const ReportGroup& g : r.Groups) {
                // A piece cut wrongly at a skipped hour could come out negative and be made up for
                // in a neighbouring group, which the sum alone would hide.
                EXPECT_GE(g.Total, 0);
                groups += g.Total;
            }
            EXPECT_NEAR(groups, r.Total, 1e-9);
        }
    }
}

}  // namespace
}  // namespace vel::test
