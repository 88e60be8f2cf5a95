#pragma once
// Local calendar days as the day numbers of the date-time encoding (days since
// 1899-12-30), grouped into ISO weeks and months, and the ranges a report asks for.

#include <optional>
#include <string>

#include "platform/DateTime.h"

namespace vel {

enum class Grouping { Day, Week, Month };

// Inclusive range of local days.
struct DayRange {
    int FirstDay = 0;
    int LastDay = -1;
    bool Empty() const { return LastDay < FirstDay; }
    int DayCount() const { return Empty() ? 0 : LastDay - FirstDay + 1; }
    friend bool operator==(const DayRange&, const DayRange&) = default;
};

// The local day a date-time value lies on.
int DayOf(TDateTime value);

struct CivilDate {
    int Year = 0, Month = 0, Day = 0;
};
CivilDate DateOfDay(int day);
// False for a date that does not exist or lies outside the years 1..9999.
bool TryDayOfDate(int year, int month, int day, int& result);

// "yyyy-mm-dd".
std::string DayText(int day);
// "yyyy-mm-dd" to a day; nothing for any other text or a date that does not exist.
std::optional<int> ParseDayText(const std::string& text);

// Monday = 0 … Sunday = 6.
int IsoWeekdayIndex(int day);
struct IsoWeek {
    int Year = 0;  // the ISO week-numbering year: the year of the week's Thursday
    int Week = 0;  // 1 … 53
};
IsoWeek IsoWeekOfDay(int day);

// The group a day falls into: its first day, and its label ("2026-12-21",
// "2026-W52", "2026-12").
int GroupStart(int day, Grouping by);
std::string GroupLabel(int day, Grouping by);
const char* GroupingName(Grouping by);  // "day", "week", "month"
std::optional<Grouping> ParseGrouping(const std::string& text);

// The ranges the report window offers, around the local day today.
enum class RangePreset { ThisWeek, LastWeek, ThisMonth, LastMonth };
DayRange PresetRange(RangePreset preset, int today);

}  // namespace vel
