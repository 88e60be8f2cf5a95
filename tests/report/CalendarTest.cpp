/*
 * These tests check the date arithmetic behind reports: ISO weeks, labels and first days of
 * groups, parsing of dates and the preset ranges. Days are plain integers, so a distance between
 * two dates is a subtraction. The tables gather around the places where such code tends to slip:
 * the year's end, leap days and months of different length.
 */
#include <gtest/gtest.h>

#include "report/Calendar.h"
#include "tests/report/ReportTestSupport.h"

namespace vel::test {
namespace {

struct WeekCase {
    int Y, M, D;
    const char* Label;
    const char* Weekday;  // for the reader; checked through IsoWeekdayIndex
    int WeekdayIndex;
};

TEST(CalendarTest, IsoWeeksAcrossTheYearsEnd) {
    // An ISO week belongs to the year that holds its Thursday. The Thursday 2020-12-31 therefore
    // keeps the Friday to Sunday after it in 2020-W53, while Monday 2024-12-30 is already in
    // 2025-W01, as its Thursday is 2025-01-02.
    const WeekCase cases[] = {
        {2020, 12, 31, "2020-W53", "Thu", 3},  // a year of 53 weeks
        {2021, 1, 1, "2020-W53", "Fri", 4},   {2021, 1, 3, "2020-W53", "Sun", 6},
        {2021, 1, 4, "2021-W01", "Mon", 0},   {2024, 12, 29, "2024-W52", "Sun", 6},
        {2024, 12, 30, "2025-W01", "Mon", 0},  // late December in next year's week 1
        {2025, 12, 31, "2026-W01", "Wed", 2}, {2026, 1, 1, "2026-W01", "Thu", 3},
        {2026, 12, 28, "2026-W53", "Mon", 0}, {2027, 1, 3, "2026-W53", "Sun", 6},
        {2027, 1, 4, "2027-W01", "Mon", 0},   {2008, 12, 29, "2009-W01", "Mon", 0},
        {2010, 1, 3, "2009-W53", "Sun", 6},   {2000, 2, 29, "2000-W09", "Tue", 1},
    };
    for (const WeekCase& c : cases) {
        const int day = Day(c.Y, c.M, c.D);
        SCOPED_TRACE(DayText(day));
        EXPECT_EQ(GroupLabel(day, Grouping::Week), c.Label);
        EXPECT_EQ(IsoWeekdayIndex(day), c.WeekdayIndex) << c.Weekday;
        // A week's group starts on a Monday, index 0, and the next check keeps the day within six
        // days of it.
        EXPECT_EQ(IsoWeekdayIndex(GroupStart(day, Grouping::Week)), 0);
        EXPECT_LE(day - GroupStart(day, Grouping::Week), 6);
    }
}

TEST(CalendarTest, DayAndMonthLabelsAndStarts) {
    const int day = Day(2024, 2, 29);
    EXPECT_EQ(GroupLabel(day, Grouping::Day), "2024-02-29");
    EXPECT_EQ(GroupLabel(day, Grouping::Month), "2024-02");
    EXPECT_EQ(GroupStart(day, Grouping::Month), Day(2024, 2, 1));
    EXPECT_EQ(GroupStart(day, Grouping::Day), day);
    // Day 0 is the zero date of TDateTime, not the first day of a year.
    EXPECT_EQ(DayText(0), "1899-12-30");
    // The last second of a day still belongs to that day: the time is cut off, not rounded.
    EXPECT_EQ(DayOf(Local(2026, 12, 23, 23, 59, 59)), Day(2026, 12, 23));
}

TEST(CalendarTest, ParsesOnlyRealDates) {
    // Besides dates that do not exist, the refused texts include a month of one digit, trailing
    // text, other separators, a sign and the year 0.
    const struct {
        const char* Text;
        int Expected;  // -1: refused
    } cases[] = {
        {"2026-12-23", Day(2026, 12, 23)},
        {"2024-02-29", Day(2024, 2, 29)},
        {"2023-02-29", -1},
        {"2026-13-01", -1},
        {"2026-00-10", -1},
        {"2026-1-01", -1},
        {"2026-01-01x", -1},
        {"", -1},
        {"0000-01-01", -1},
        {"2026/01/01", -1},
        {"+026-01-01", -1},
        {"9999-12-31", Day(9999, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto day = ParseDayText(c.Text);
        if (c.Expected < 0) {
            EXPECT_FALSE(day.has_value());
        } else {
            // The assertion must come before the value is read, since reading an empty optional is
            // undefined.
            ASSERT_TRUE(day.has_value());
            EXPECT_EQ(*day, c.Expected);
        }
    }
}

TEST(CalendarTest, GroupingNamesGoBothWays) {
    for (Grouping g : {Grouping::Day, Grouping::Week, Grouping::Month}) {
        EXPECT_EQ(ParseGrouping(GroupingName(g)), g);
    }
    // Names must match in case, so "Week" is refused though the week grouping has a name.
    EXPECT_FALSE(ParseGrouping("Week").has_value());
    EXPECT_FALSE(ParseGrouping("year").has_value());
}

// Both ends of a range belong to it. Wednesday 2026-12-23 has weekday index 2, so its week runs
// from the 21st, two days back, to the 27th, and last week is both ends moved back by seven. Last
// month seen from 2024-03-31 must end on February 29, so keeping the day number 31 would not work.
TEST(CalendarTest, PresetRanges) {
    const struct {
        int Today;
        RangePreset Preset;
        DayRange Expected;
    } cases[] = {
        // Wednesday 2026-12-23.
        {Day(2026, 12, 23), RangePreset::ThisWeek, {Day(2026, 12, 21), Day(2026, 12, 27)}},
        {Day(2026, 12, 23), RangePreset::LastWeek, {Day(2026, 12, 14), Day(2026, 12, 20)}},
        {Day(2026, 12, 23), RangePreset::ThisMonth, {Day(2026, 12, 1), Day(2026, 12, 31)}},
        {Day(2026, 12, 23), RangePreset::LastMonth, {Day(2026, 11, 1), Day(2026, 11, 30)}},
        // A Monday and a Sunday are in their own week.
        {Day(2026, 12, 21), RangePreset::ThisWeek, {Day(2026, 12, 21), Day(2026, 12, 27)}},
        {Day(2026, 12, 27), RangePreset::ThisWeek, {Day(2026, 12, 21), Day(2026, 12, 27)}},
        // Weeks and months across the year's end; February of a leap year.
        {Day(2027, 1, 1), RangePreset::ThisWeek, {Day(2026, 12, 28), Day(2027, 1, 3)}},
        {Day(2027, 1, 5), RangePreset::LastWeek, {Day(2026, 12, 28), Day(2027, 1, 3)}},
        {Day(2027, 1, 31), RangePreset::LastMonth, {Day(2026, 12, 1), Day(2026, 12, 31)}},
        {Day(2024, 2, 10), RangePreset::ThisMonth, {Day(2024, 2, 1), Day(2024, 2, 29)}},
        {Day(2024, 3, 31), RangePreset::LastMonth, {Day(2024, 2, 1), Day(2024, 2, 29)}},
        {Day(2026, 1, 31), RangePreset::ThisMonth, {Day(2026, 1, 1), Day(2026, 1, 31)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(DayText(c.Today) + " preset " + std::to_string(static_cast<int>(c.Preset)));
        const DayRange r = PresetRange(c.Preset, c.Today);
        // Compared as text so that a failure shows dates instead of day numbers.
        EXPECT_EQ(DayText(r.FirstDay), DayText(c.Expected.FirstDay));
        EXPECT_EQ(DayText(r.LastDay), DayText(c.Expected.LastDay));
    }
}

}  // namespace
}  // namespace vel::test
