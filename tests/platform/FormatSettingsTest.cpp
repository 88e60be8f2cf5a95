/*
 * Checks the conversion of TDateTime values to text and back under the default settings and two
 * regional ones. Each table row carries a label, its settings and the expected result, and the
 * label becomes the test name. Expected values come from At(), which builds them from calendar
 * parts, so rendering and reading are first tested apart from each other. The round-trip tests
 * then join the two and demand the identical value. Rejected texts must raise EConvertError with
 * the exact message, and the last test covers the short time format alone.
 */
#include "platform/FormatSettings.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/Errors.h"

namespace vel {
namespace {

// One millisecond as a TDateTime, which counts in days.
constexpr double kMs = 1.0 / 86400000;

// The check is EXPECT_TRUE because a fatal assertion cannot be used in a function that returns a
// value. Invalid parts therefore record a failure and the caller still gets a number.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    TDateTime value = 0;
    EXPECT_TRUE(TryEncodeDateTime(DateTimeParts{y, mo, d, h, mi, s, ms}, value));
    return value;
}

// The marker "ampm" renders in capitals, as in "1:05:09 PM", and a single h gives the hour without
// a leading zero.
FormatSettings DayFirstTwelveHours() {
    FormatSettings fs;
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.DateSeparator = '/';
    fs.LongTimeFormat = "h:nn:ss ampm";
    return fs;
}

// The slashes in the date format stand for DateSeparator, so 7 March 2009 renders as "3.7.09". The
// marker "am/pm" renders in small letters. This format has no seconds, so text made with it cannot
// restore them.
FormatSettings MonthFirstShortYear() {
    FormatSettings fs;
    fs.ShortDateFormat = "m/d/yy";
    fs.DateSeparator = '.';
    fs.LongTimeFormat = "hh.nn am/pm";
    fs.TimeSeparator = '.';
    return fs;
}

// The value is rendered with fs and must equal text character for character.
struct ToTextCase {
    const char* label;
    FormatSettings fs;
    TDateTime value;
    const char* text;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ToTextCase& c, std::ostream* os) {
    *os << c.label;
}

class DateTimeToStrTest : public ::testing::TestWithParam<ToTextCase> {};

TEST_P(DateTimeToStrTest, Renders) {
    EXPECT_EQ(GetParam().text, DateTimeToStr(GetParam().value, GetParam().fs));
}

// RoundsToNextMidnight is 0.4 ms short of midnight: rounding to whole milliseconds carries into 1
// March, and the zero time is then left out. In BeforeEpoch the fraction of a negative value
// counts forward within its day, so -1.5 is day -1, 29 December, plus half a day, not a point 36
// hours before the epoch. DamagedValue is far outside the calendar and must give zeros instead of
// throwing. In twelve-hour formats, hour 0 and hour 12 both print as 12 and differ only in the
// marker.
INSTANTIATE_TEST_SUITE_P(
    Formats, DateTimeToStrTest,
    ::testing::Values(
        ToTextCase{"Afternoon", {}, At(2024, 2, 29, 13, 5, 9), "2024-02-29 13:05:09"},
        ToTextCase{"Midnight", {}, At(2024, 2, 29), "2024-02-29"},
        // Within the first second of a day the time is left out.
        ToTextCase{"FirstSecondOfDay", {}, At(2024, 2, 29, 0, 0, 0, 500), "2024-02-29"},
        ToTextCase{"OneSecondPastMidnight", {}, At(2024, 2, 29, 0, 0, 1), "2024-02-29 00:00:01"},
        ToTextCase{"RoundsToNextMidnight", {}, At(2024, 2, 29) + 86399999.6 * kMs, "2024-03-01"},
        ToTextCase{"Epoch", {}, 0, "1899-12-30"},
        ToTextCase{"BeforeEpoch", {}, -1.5, "1899-12-29 12:00:00"},
        ToTextCase{"FirstYear", {}, At(1, 1, 1, 9, 30), "0001-01-01 09:30:00"},
        ToTextCase{"DamagedValue", {}, 1e300, "0000-00-00"},
        ToTextCase{"DayFirstAfternoon", DayFirstTwelveHours(), At(2024, 2, 29, 13, 5, 9),
                   "29/02/2024 1:05:09 PM"},
        ToTextCase{"DayFirstAfterMidnight", DayFirstTwelveHours(), At(2024, 2, 29, 0, 30),
                   "29/02/2024 12:30:00 AM"},
        ToTextCase{"DayFirstNoon", DayFirstTwelveHours(), At(2024, 2, 29, 12),
                   "29/02/2024 12:00:00 PM"},
        ToTextCase{"MonthFirstShortYear", MonthFirstShortYear(), At(2009, 3, 7, 23, 4),
                   "3.7.09 11.04 pm"}),
    [](const auto& info) { return std::string(info.param.label); });

struct RoundTripCase {
    const char* label;
    FormatSettings fs;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.label;
}

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// The values have whole seconds and each format used here prints seconds, so nothing is lost and
// the doubles can be compared exactly. The years 1999 and 2049 matter for the two-digit format:
// "99" has to read back as the last century and "49" as this one.
TEST_P(RoundTripTest, TextReadsBackToTheSameValue) {
    const FormatSettings& fs = GetParam().fs;
    const TDateTime values[] = {
        At(2024, 2, 29, 13, 5, 9), At(2024, 2, 29),         At(1999, 12, 31, 23, 59, 59),
        At(2000, 1, 1, 0, 0, 1),   At(2024, 7, 4, 12),      At(2024, 7, 4, 0, 59, 59),
        At(2024, 10, 20, 11, 59),  At(2049, 1, 2, 1, 2, 3),
    };
    for (TDateTime value : values) {
        const std::string text = DateTimeToStr(value, fs);
        EXPECT_EQ(value, StrToDateTime(text, fs)) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTripTest,
                         ::testing::Values(RoundTripCase{"Default", {}},
                                           RoundTripCase{"DayFirstTwelveHours",
                                                         DayFirstTwelveHours()},
                                           RoundTripCase{"MonthFirstShortYear",
                                                         [] {
                                                             // Adds seconds to the shared settings; without them
                                                             // 23:59:59 would read back as 23:59:00 and the
                                                             // comparison would fail.
                                                             FormatSettings fs =
                                                                 MonthFirstShortYear();
                                                             fs.LongTimeFormat = "hh.nn.ss am/pm";
                                                             return fs;
                                                         }()}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(RoundTripTest, WholeSecondsOfTheFirstValidDay) {
    // The year-one day is where year digits and negative day numbers meet.
    for (int second = 0; second < 86400; second += 37) {
        // For second 3700 this gives hour 1, minute 61 % 60 = 1 and second 40.
        const TDateTime value = At(1, 1, 1, second / 3600, second / 60 % 60, second % 60);
        EXPECT_EQ(value, StrToDateTime(DateTimeToStr(value)));
    }
}

// The text is read with fs and must give exactly value.
struct ParseCase {
    const char* label;
    FormatSettings fs;
    const char* text;
    TDateTime value;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.label;
}

class StrToDateTimeTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StrToDateTimeTest, Reads) {
    EXPECT_EQ(GetParam().value, StrToDateTime(GetParam().text, GetParam().fs));
}

// An AM or PM marker is accepted in either letter case, even when the format has none, and 12 AM
// means hour 0 while 12 PM stays 12. Seconds may be missing and then count as zero. With a
// two-digit year format "24" is 2024 and "75" is 1975, but a year written in full is taken as it
// stands, so 1824 is not moved to another century.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToDateTimeTest,
    ::testing::Values(
        ParseCase{"DateOnly", {}, "2024-05-01", At(2024, 5, 1)},
        ParseCase{"NoSeconds", {}, "2024-5-1 9:05", At(2024, 5, 1, 9, 5)},
        ParseCase{
            "BlanksAround", {}, "  2024 - 05 - 01   12 : 30 : 15  ", At(2024, 5, 1, 12, 30, 15)},
        // What the session dialog's right-aligned fields deliver for one-digit parts.
        ParseCase{"DialogPadding", {}, "2024- 5- 1  9:05:00", At(2024, 5, 1, 9, 5)},
        ParseCase{"LeapDay", {}, "2024-02-29 23:59:59", At(2024, 2, 29, 23, 59, 59)},
        ParseCase{"FirstYear", {}, "0001-01-01", At(1, 1, 1)},
        ParseCase{"LastYear", {}, "9999-12-31 23:59:59", At(9999, 12, 31, 23, 59, 59)},
        ParseCase{"PmOnTwentyFourHourFormat", {}, "2024-05-01 1:00 PM", At(2024, 5, 1, 13)},
        ParseCase{"DayFirstPm", DayFirstTwelveHours(), "01/05/2024 1:05:09 pm",
                  At(2024, 5, 1, 13, 5, 9)},
        ParseCase{"DayFirstMidnightAm", DayFirstTwelveHours(), "01/05/2024 12:00 AM",
                  At(2024, 5, 1)},
        ParseCase{"DayFirstNoonPm", DayFirstTwelveHours(), "01/05/2024 12:00 PM",
                  At(2024, 5, 1, 12)},
        ParseCase{"ShortYearRecent", MonthFirstShortYear(), "5.1.24", At(2024, 5, 1)},
        ParseCase{"ShortYearLastCentury", MonthFirstShortYear(), "5.1.75 10.30",
                  At(1975, 5, 1, 10, 30)},
        ParseCase{"FullYearInShortFormat", MonthFirstShortYear(), "5.1.1824", At(1824, 5, 1)}),
    [](const auto& info) { return std::string(info.param.label); });

// There is no expected value: the one accepted outcome is the exception, whose message is built
// from text.
struct RejectCase {
    const char* label;
    FormatSettings fs;
    const char* text;
};

void PrintTo(const RejectCase& c, std::ostream* os) {
    *os << c.label;
}

class StrToDateTimeRejectsTest : public ::testing::TestWithParam<RejectCase> {};

TEST_P(StrToDateTimeRejectsTest, WithTheConversionMessage) {
    // Kept as a std::string so the expected message can be joined from it.
    const std::string text = GetParam().text;
    try {
        StrToDateTime(text, GetParam().fs);
        // FAIL() records the failure and returns, so an accepted text does not reach the handler
        // below.
        FAIL() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
        // The message quotes the input unchanged, with its blanks, so even the empty text must
        // appear as a pair of quotes.
        EXPECT_EQ("'" + text + "' is not a valid date and time", std::string(e.what()));
    }
}

// A time needs at least hours and minutes, and a field whose separators are there but whose digits
// are blank is refused, not read as zero. A marker limits the hour to 1 to 12, so both 13:00 PM
// and 0:30 AM fail. HugeNumber has a day beyond the range of a 32-bit integer, which must be
// refused like any other impossible day. The four-digit year format does not accept "24", although
// the two-digit format accepts a full year. In MonthFirstSwapped the 13 lands in the month; the
// fields are not exchanged to make the date fit.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToDateTimeRejectsTest,
    ::testing::Values(
        RejectCase{"Empty", {}, ""}, RejectCase{"Blank", {}, "   "},
        RejectCase{"EmptyDialogField", {}, "    -  -     :  :  "},
        RejectCase{"DateWithEmptyTimeFields", {}, "2024-05-01   :  :  "},
        RejectCase{"MinutesEmpty", {}, "2024-05-01 12:  :  "},
        RejectCase{"SecondsEmpty", {}, "2024-05-01 12:30:  "},
        RejectCase{"HourOnly", {}, "2024-05-01 12"},
        RejectCase{"Feb29InCommonYear", {}, "2023-02-29"}, RejectCase{"April31", {}, "2023-04-31"},
        RejectCase{"Year0", {}, "0000-01-01"}, RejectCase{"Year10000", {}, "10000-01-01"},
        RejectCase{"Month13", {}, "2024-13-01"}, RejectCase{"Hour24", {}, "2024-05-01 24:00:00"},
        RejectCase{"Minute60", {}, "2024-05-01 12:60"},
        RejectCase{"Second60", {}, "2024-05-01 12:00:60"},
        RejectCase{"TrailingGarbage", {}, "2024-05-01 12:00:00x"},
        RejectCase{"GarbageAfterDate", {}, "2024-05-01x"},
        RejectCase{"FourTimeFields", {}, "2024-05-01 12:00:00:00"},
        RejectCase{"Milliseconds", {}, "2024-05-01 12:00:00.5"},
        RejectCase{"TwoDateFields", {}, "2024-05"}, RejectCase{"WrongSeparator", {}, "2024/05/01"},
        RejectCase{"ShortYearInLongFormat", {}, "24-05-01"},
        RejectCase{"Signed", {}, "-2024-05-01"},
        RejectCase{"HugeNumber", {}, "2024-05-0100000000001"},
        RejectCase{"PmAfterThirteen", {}, "2024-05-01 13:00 PM"},
        RejectCase{"AmAtZero", {}, "2024-05-01 0:30 AM"},
        RejectCase{"DefaultTextInDayFirstFormat", DayFirstTwelveHours(), "2024-05-01 12:00:00"},
        RejectCase{"DayFirstInvalidDay", DayFirstTwelveHours(), "31/04/2024"},
        RejectCase{"MonthFirstSwapped", MonthFirstShortYear(), "13.5.24"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vel

namespace vel {
namespace {

TEST(TimeToStrTest, ShowsTheTimeOfDayInTheShortTimeFormat) {
    // The value is 12:03:59 on some day. Seconds are cut off, not rounded, so it shows 12:03, and
    // the whole days must not affect the text.
    const TDateTime value = 46000 + (12 * 3600 + 3 * 60 + 59) / 86400.0;
    EXPECT_EQ(TimeToStr(value), "12:03");
    FormatSettings twelve;
    twelve.ShortTimeFormat = "h:nn ampm";
    twelve.TimeSeparator = '.';
    // Half a day later is 00:03:59 on the next day, which a twelve-hour clock shows as 12.03 AM.
    // The colon in the format is replaced by TimeSeparator.
    EXPECT_EQ(TimeToStr(value + 0.5, twelve), "12.03 AM");
    // 13.5 hours is 13:30, shown as 1.30 PM without a leading zero.
    EXPECT_EQ(TimeToStr(46000 + 13.5 / 24, twelve), "1.30 PM");
}

}  // namespace
}  // namespace vel
