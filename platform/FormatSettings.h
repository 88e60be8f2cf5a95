#pragma once
// The user's date and time formats, and date-time text in both directions.
//
// Format letters (case-insensitive): y yy yyyy year, m mm month, d dd day,
// h hh hour, n nn minute, s ss second, ampm / am/pm for 12-hour text; "/" stands
// for DateSeparator and ":" for TimeSeparator; anything else is literal.

#include <string>

#include "platform/DateTime.h"

namespace vel {

struct FormatSettings {
    std::string ShortDateFormat = "yyyy-mm-dd";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string ShortTimeFormat = "hh:nn";
    char DateSeparator = '-';
    char TimeSeparator = ':';
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
};

// yyyy-mm-dd and hh:nn:ss, 24-hour: the session dialog's fixed layout always fits it.
const FormatSettings& DefaultFormatSettings();

// Short date, a blank, long time; the time is left out when the value, rounded to
// the millisecond, has hours, minutes and seconds all zero (the first second of a day).
std::string DateTimeToStr(TDateTime value, const FormatSettings& fs = DefaultFormatSettings());

// The time of day alone, in the short time format.
std::string TimeToStr(TDateTime value, const FormatSettings& fs = DefaultFormatSettings());

// Reads text in the order of fs.ShortDateFormat (date separator between the parts),
// optionally followed by a time (hours, minutes, optional seconds, time separator,
// optional AM/PM with hours 1..12). Blanks around numbers and separators are allowed.
// A year of one or two digits is accepted only when the format writes years with at
// most two letters, and then means 1950..2049. Throws EConvertError
// "'<text>' is not a valid date and time" for anything else, invalid calendar dates included.
TDateTime StrToDateTime(const std::string& text,
                        const FormatSettings& fs = DefaultFormatSettings());

}  // namespace vel
