#pragma once
// A report out to other tools: CSV (RFC 4180), iCalendar (RFC 5545) and plain text.

#include <string>

#include "report/Report.h"

namespace vel {

// One field of a CSV record: quoted when it holds a comma, a quote, CR or LF, with
// quotes doubled; bytes otherwise as they are.
std::string CsvField(const std::string& text);

// Header "Project,Begin,End,Seconds,Seconds exact,Length,Note", then one record per
// session of the report: begin and end as ISO 8601 local date-times with their UTC
// offset, the length in whole seconds (cut as the duration text cuts it), in seconds
// to the millisecond, and as duration text, then the note. CRLF after every record.
std::string SessionsCsv(const Report& report);

// Header "Period,First day,Last day,Project,Seconds,Seconds exact,Length", then one
// record per group and project of the report, empty groups too.
std::string TotalsCsv(const Report& report);

// A TEXT value of iCalendar: backslash, semicolon and comma escaped, every line break
// as \n, other control characters dropped, bytes that are not UTF-8 replaced by U+FFFD.
std::string IcsText(const std::string& text);

// Cuts a content line into lines of at most 75 octets, each continuation begun with
// a space, never inside a UTF-8 sequence; CRLF after each.
std::string FoldIcsLine(const std::string& line);

// "yyyymmddThhmmssZ" of a UTC instant in the date-time encoding, cut to the second
// as every other time of a report is (the millisecond rounded first).
std::string IcsUtcText(double utc);

// A stable UID for a session: the same project and begin give the same UID in every
// export. occurrence > 1 tells apart sessions with the same project and begin.
// machineId, where sessions of several machines are exported, keeps theirs apart.
std::string SessionUid(const std::string& project, TDateTime begin, int occurrence = 1,
                       const std::string& machineId = {});

// A VCALENDAR with one VEVENT per session of the report: UID, DTSTAMP (utcNow),
// DTSTART and DTEND in UTC, SUMMARY the project's name, DESCRIPTION the length and below it the
// note. A session that lasts less than a second has no DTEND, which makes it an event of no length.
std::string SessionsIcs(const Report& report, double utcNow);

// The report as text for a terminal: one line per group with its total, below it the
// projects that have time in it, then the totals. Names as TerminalText shows them.
std::string TotalsText(const Report& report);
// One line per session: begin, end, length, project; its note below it, each line
// indented by four blanks.
std::string SessionsText(const Report& report);

// "yyyy-mm-ddThh:mm:ss" of a local date-time value.
std::string IsoLocalText(TDateTime value);
// The same with the UTC offset of that moment, utc being the same instant in UTC:
// "2026-12-23T14:00:00+01:00".
std::string IsoOffsetText(TDateTime local, double utc);
// Whole seconds of a span, cut as DurationToStr cuts it: "7200", "28", "-1".
std::string WholeSecondsText(double days);
// Seconds with three decimals: "28.003", "7200.000".
std::string ExactSecondsText(double days);
// Seconds to the millisecond, without needless zeros: "3600", "0.25", "-1".
std::string SecondsText(double days);

}  // namespace vel
