/*
 * Turns day numbers into civil dates, ISO weeks, group labels and report ranges, using std::chrono
 * for the calendar rules. Day numbers are the common currency: AsSysDays and AsDay shift them to
 * and from chrono's sys_days, and the week, month and preset functions work by plain integer
 * arithmetic on them. No state is kept, so the functions may be called in any order.
 */
#include "report/Calendar.h"

#include <chrono>
#include <cmath>

namespace vel {

namespace {

using namespace std::chrono;

// Day 0, a Saturday; day 2 is 1900-01-01.
constexpr sys_days kEpoch = sys_days{year{1899} / 12 / 30};

sys_days AsSysDays(int day) {
    return kEpoch + days{day};
}
int AsDay(sys_days d) {
    return static_cast<int>((d - kEpoch).count());
}

// value in decimal, zero-padded to width digits (value >= 0); a report labels every
// day of its range, so this is on a hot path where snprintf is not.
void AppendPadded(std::string& text, int value, int width) {
    // An int has at most ten decimal digits; they come out lowest first and are added in reverse.
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 11);
    for (int i = n; i < width; ++i) text += '0';
    while (n > 0) text += digits[--n];
}

std::string DateText(const CivilDate& date, bool withDay) {
    std::string text;
    text.reserve(10);
    AppendPadded(text, date.Year, 4);
    text += '-';
    AppendPadded(text, date.Month, 2);
    if (withDay) {
        text += '-';
        AppendPadded(text, date.Day, 2);
    }
    return text;
}

}  // namespace

int DayOf(TDateTime value) {
    // The encoding counts the time of day away from zero before 1899-12-30, like
    // DecodeDateTime: there the whole part is the day.
    const DateTimeParts parts = DecodeDateTime(value);
    // For -1.25 the whole part gives day -1, where floor would give -2; floor serves only when
    // decoding yields no usable date.
    int day = 0;
    if (parts.Year != 0 && TryDayOfDate(parts.Year, parts.Month, parts.Day, day)) return day;
    return static_cast<int>(std::floor(value));
}

CivilDate DateOfDay(int day) {
    const year_month_day ymd{AsSysDays(day)};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

bool TryDayOfDate(int y, int m, int d, int& result) {
    // chrono keeps these fields in narrow types, so a value such as month 257 must be turned away
    // before it is stored.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)},
                             day{static_cast<unsigned>(d)}};
    // Catches days the month lacks, such as February 30; result is then left untouched.
    if (!ymd.ok()) return false;
    result = AsDay(sys_days{ymd});
    return true;
}

std::string DayText(int day) {
    return DateText(DateOfDay(day), true);
}

std::optional<int> ParseDayText(const std::string& text) {
    // Exact positions only: "2026-1-05" has nine characters and is refused, as is a date with
    // surrounding blanks.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int fields[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < lengths[f]; ++i) {
            const char c = text[static_cast<std::size_t>(starts[f] + i)];
            if (c < '0' || c > '9') return std::nullopt;
            fields[f] = fields[f] * 10 + (c - '0');
        }
    }
    int day = 0;
    if (!TryDayOfDate(fields[0], fields[1], fields[2], day)) return std::nullopt;
    return day;
}

int IsoWeekdayIndex(int day) {
    return static_cast<int>(weekday{AsSysDays(day)}.iso_encoding()) - 1;
}

IsoWeek IsoWeekOfDay(int day) {
    // The week belongs to the year that holds its Thursday.
    const int thursday = day - IsoWeekdayIndex(day) + 3;
    // 2027-01-01 is a Friday, so its Thursday is 2026-12-31, 364 days after January 1: 364 / 7 + 1
    // gives week 53 of 2026.
    const int isoYear = DateOfDay(thursday).Year;
    int firstOfYear = 0;
    TryDayOfDate(isoYear, 1, 1, firstOfYear);
    return {isoYear, (thursday - firstOfYear) / 7 + 1};
}

int GroupStart(int day, Grouping by) {
    switch (by) {
        case Grouping::Day:
            return day;
        case Grouping::Week:
            return day - IsoWeekdayIndex(day);
        case Grouping::Month: {
            const CivilDate date = DateOfDay(day);
            return day - (date.Day - 1);
        }
    }
    return day;
}

std::string GroupLabel(int day, Grouping by) {
    switch (by) {
        case Grouping::Day:
            return DayText(day);
        case Grouping::Week: {
            // The ISO year can differ from the calendar year: 2027-01-01 is labelled "2026-W53".
            const IsoWeek week = IsoWeekOfDay(day);
            std::string text;
            AppendPadded(text, week.Year, 4);
            text += "-W";
            AppendPadded(text, week.Week, 2);
            return text;
        }
        case Grouping::Month:
            return DateText(DateOfDay(day), false);
    }
    return {};
}

const char* GroupingName(Grouping by) {
    switch (by) {
        case Grouping::Day:
            return "day";
        case Grouping::Week:
            return "week";
        case Grouping::Month:
            return "month";
    }
    return "";
}

std::optional<Grouping> ParseGrouping(const std::string& text) {
    // Matching against GroupingName keeps both directions in step; case counts.
    for (Grouping g : {Grouping::Day, Grouping::Week, Grouping::Month}) {
        if (text == GroupingName(g)) return g;
    }
    return std::nullopt;
}

DayRange PresetRange(RangePreset preset, int today) {
    const int monday = today - IsoWeekdayIndex(today);
    const int firstOfMonth = GroupStart(today, Grouping::Month);
    switch (preset) {
        case RangePreset::ThisWeek:
            return {monday, monday + 6};
        case RangePreset::LastWeek:
            return {monday - 7, monday - 1};
        // Adding 31 to the first of a month lands in the next one: on the 1st after 31 days, on
        // the 4th after 28.
        case RangePreset::ThisMonth: {
            // The day before the next month's first day.
            const int nextMonth = GroupStart(firstOfMonth + 31, Grouping::Month);
            return {firstOfMonth, nextMonth - 1};
        }
        // The day before this month's first is the previous month's last, and GroupStart takes it
        // back to that month's first.
        case RangePreset::LastMonth:
            return {GroupStart(firstOfMonth - 1, Grouping::Month), firstOfMonth - 1};
    }
    return {};
}

}  // namespace vel
