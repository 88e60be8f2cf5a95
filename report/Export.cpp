/*
 * Turns a report into CSV, iCalendar and terminal text, built in memory and returned as strings.
 * The CSV functions send their records through AppendRecord and CsvField. SessionsIcs escapes
 * names and notes with IcsText and then folds the finished lines with FoldIcsLine, in that order,
 * since the escapes count towards the line length. Sessions name their project by its index in
 * report.Projects, and the per-project totals are indexed the same way, so they must match that
 * list. Spans come in as days and are converted to seconds here.
 */
#include "report/Export.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "core/DurationText.h"
#include "report/Utf8Text.h"

namespace vel {

namespace {

constexpr const char* kCrLf = "\r\n";

void AppendRecord(std::string& out, const std::vector<std::string>& fields) {
    bool first = true;
    for (const std::string& f : fields) {
        if (!first) out += ',';
        out += CsvField(f);
        first = false;
    }
    out += kCrLf;
}

// format takes six integers in the order year, month, day, hour, minute, second. Nothing finer
// than a second is passed on.
std::string DateTimeText(TDateTime value, const char* format) {
    const DateTimeParts p = DecodeDateTime(value);
    char text[64];
    std::snprintf(text, sizeof text, format, p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second);
    return text;
}

// FNV-1a, 64 bits: small, and the same on every machine.
std::uint64_t Fnv1a(const void* data, std::size_t size,
                    std::uint64_t hash = 0xcbf29ce484222325ULL) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string IsoLocalText(TDateTime value) {
    return DateTimeText(value, "%04d-%02d-%02dT%02d:%02d:%02d");
}

std::string IsoOffsetText(TDateTime local, double utc) {
    // The difference of two day values is seldom an exact number of minutes in a double, so it is
    // rounded to the nearest one. A clock 3.5 hours behind UTC gives -210, written as "-03:30".
    const double minutes = std::round((local - utc) * 1440.0);
    char zone[16] = "";
    // Below 100 hours the offset fits two hour digits and the cast to int is defined; otherwise
    // the zone stays empty and the text ends after the seconds.
    if (std::isfinite(minutes) && std::fabs(minutes) < 100 * 60) {
        const int m = static_cast<int>(minutes);
        std::snprintf(zone, sizeof zone, "%c%02d:%02d", m < 0 ? '-' : '+', std::abs(m) / 60,
                      std::abs(m) % 60);
    }
    return IsoLocalText(local) + zone;
}

// A span that stands for 28 s may be stored a hair below it, say as 27.9995 s; with the
// millisecond added, floor gives 28 rather than 27. Floor also takes negative spans down: -0.5 s
// becomes -0.499 s and then "-1".
std::string WholeSecondsText(double days) {
    if (!std::isfinite(days)) days = 0;
    // The duration text's own steps: a millisecond added, then cut.
    const long double seconds =
        std::floor((static_cast<long double>(days) + 1.0L / 86400000.0L) * 86400.0L);
    char text[64];
    std::snprintf(text, sizeof text, "%.0Lf", seconds);
    return text;
}

std::string ExactSecondsText(double days) {
    if (!std::isfinite(days)) days = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", days * 86400.0);
    // No "-0.000".
    return std::string(text) == "-0.000" ? "0.000" : text;
}

// Rounds to whole milliseconds first, so that the split into seconds and fraction is integer
// arithmetic: 0.25 s is 250 ms, printed as "0.250" and trimmed to "0.25".
std::string SecondsText(double days) {
    const double ms = std::round(days * 86400000.0);
    char text[64];
    if (!std::isfinite(ms) || std::fabs(ms) >= 9e18) {
        std::snprintf(text, sizeof text, "%.0f", days * 86400.0);
        return text;
    }
    const long long whole = static_cast<long long>(ms);
    const long long seconds = whole / 1000, fraction = std::llabs(whole % 1000);
    if (fraction == 0) {
        std::snprintf(text, sizeof text, "%lld", seconds);
    } else {
        // Integer division loses the sign when the seconds come out as 0, so it is put back by
        // hand: -250 ms gives 0 and 250, hence "-0.25", while -1250 ms gives -1 and 250 and needs
        // no help.
        std::snprintf(text, sizeof text, "%s%lld.%03lld", whole < 0 && seconds == 0 ? "-" : "",
                      seconds, fraction);
        std::string t = text;
        while (t.back() == '0') t.pop_back();
        return t;
    }
    return text;
}

std::string SessionsCsv(const Report& report) {
    std::string out;
    // The machine's column only where several machines' sessions are in the report: a
    // report of one machine has the columns it always had.
    std::vector<std::string> header{"Project",       "Begin",  "End", "Seconds",
                                    "Seconds exact", "Length", "Note"};
    // Position 1 must be the same here and in the records below, or the columns shift under their
    // headings.
    if (report.WithMachines) header.insert(header.begin() + 1, "Machine");
    AppendRecord(out, header);
    for (const ReportSession& s : report.Sessions) {
        std::vector<std::string> record{report.Projects[static_cast<std::size_t>(s.Project)],
                                        IsoOffsetText(s.Begin, s.UtcBegin),
                                        IsoOffsetText(s.End, s.UtcEnd),
                                        WholeSecondsText(s.Length),
                                        ExactSecondsText(s.Length),
                                        DurationToStr(s.Length),
                                        s.Note};
        if (report.WithMachines) record.insert(record.begin() + 1, s.Machine);
        AppendRecord(out, record);
    }
    return out;
}

std::string TotalsCsv(const Report& report) {
    std::string out;
    AppendRecord(
        out, {"Period", "First day", "Last day", "Project", "Seconds", "Seconds exact", "Length"});
    for (const ReportGroup& g : report.Groups) {
        for (std::size_t p = 0; p < report.Projects.size(); ++p) {
            AppendRecord(out, {g.Label, DayText(g.FirstDay), DayText(g.LastDay), report.Projects[p],
                               WholeSecondsText(g.PerProject[p]), ExactSecondsText(g.PerProject[p]),
                               DurationToStr(g.PerProject[p])});
        }
    }
    return out;
}

std::string IcsText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r' || c == '\n') {
            out += "\\n";
            // CR LF is one line break.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
            ++i;
            continue;
        }
        if ((u < 0x20 && c != '\t') || u == 0x7F) {  // not allowed in a TEXT value
            ++i;
            continue;
        }
        // A length of 0 means no valid sequence starts here. One byte is then replaced and the
        // scan resumes at the next, so a stray byte does not swallow the valid text after it.
        const std::size_t n = Utf8SequenceAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

// A 200-byte ASCII line comes out as pieces of 75, 74 and 51 bytes, the last two behind a space,
// so none exceeds 75 octets before its CRLF.
std::string FoldIcsLine(const std::string& line) {
    std::string out;
    std::size_t i = 0;
    std::size_t room = 75;  // the first line; continuations give one octet to the space
    while (line.size() - i > room) {
        std::size_t cut = i + room;
        // Step back to the start of a UTF-8 sequence (continuation bytes are 10xxxxxx).
        while (cut > i && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        if (cut == i) cut = i + room;  // not UTF-8 at all: cut anyway
        out.append(line, i, cut - i);
        out += "\r\n ";
        i = cut;
        room = 74;
    }
    out.append(line, i, std::string::npos);
    out += kCrLf;
    return out;
}

std::string IcsUtcText(double utc) {
    // Cut to the second as the CSV and the text cut local times, so all agree.
    return DateTimeText(utc, "%04d%02d%02dT%02d%02d%02dZ");
}

// Calendars match events by UID, so changing the form of this text would make sessions exported
// again look like new events. The begin goes in as its raw bits, which keeps apart begins within
// the same second. occurrence appears from 2 on, so the first session's UID is the same with or
// without duplicates.
std::string SessionUid(const std::string& project, TDateTime begin, int occurrence,
                       const std::string& machineId) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &begin, sizeof bits);
    char text[96];
    if (occurrence > 1) {
        std::snprintf(text, sizeof text, "%016llx-%016llx-%d@",
                      static_cast<unsigned long long>(Fnv1a(project.data(), project.size())),
                      static_cast<unsigned long long>(bits), occurrence);
    } else {
        std::snprintf(text, sizeof text, "%016llx-%016llx@",
                      static_cast<unsigned long long>(Fnv1a(project.data(), project.size())),
                      static_cast<unsigned long long>(bits));
    }
    // Two machines' sessions of one project that begin at the same moment stay two events.
    return text + (machineId.empty() ? std::string() : machineId + ".") + "veltrum";
}

std::string SessionsIcs(const Report& report, double utcNow) {
    std::string out;
    out += FoldIcsLine("BEGIN:VCALENDAR");
    out += FoldIcsLine("VERSION:2.0");
    out += FoldIcsLine("PRODID:-//Veltrum//Veltrum report//EN");
    out += FoldIcsLine("CALSCALE:GREGORIAN");
    const std::string stamp = IcsUtcText(utcNow);
    // How often each project, begin and machine has come up so far. The numbering follows the
    // order of report.Sessions, so among duplicates that order decides which UID a session gets.
    std::map<std::tuple<int, std::uint64_t, std::string>, int> seen;
    for (const ReportSession& s : report.Sessions) {
        const std::string& name = report.Projects[static_cast<std::size_t>(s.Project)];
        std::uint64_t bits = 0;
        std::memcpy(&bits, &s.Begin, sizeof bits);
        const int occurrence = ++seen[{s.Project, bits, s.MachineId}];
        const std::string start = IcsUtcText(s.UtcBegin);
        // Both texts have the same fixed width with the largest unit first, so comparing them as
        // strings compares the times. A session from 09:00:00.2 to 09:00:00.7 gives equal texts
        // and gets no DTEND.
        const std::string end = IcsUtcText(s.UtcEnd);
        out += FoldIcsLine("BEGIN:VEVENT");
        out += FoldIcsLine("UID:" + SessionUid(name, s.Begin, occurrence, s.MachineId));
        out += FoldIcsLine("DTSTAMP:" + stamp);
        out += FoldIcsLine("DTSTART:" + start);
        // DTEND must lie after DTSTART; without it the event has no length.
        if (end > start) out += FoldIcsLine("DTEND:" + end);
        out += FoldIcsLine("SUMMARY:" + IcsText(name));
        const std::string length = DurationToStr(s.Length);
        out +=
            FoldIcsLine("DESCRIPTION:" + IcsText(s.Note.empty() ? length : length + "\n" + s.Note));
        out += FoldIcsLine("END:VEVENT");
    }
    out += FoldIcsLine("END:VCALENDAR");
    return out;
}

std::string TotalsText(const Report& report) {
    std::string out;
    char line[512];
    // With a single project its line would repeat the group's total, so the breakdown and the
    // closing grand total are left out.
    const bool several = report.Projects.size() > 1;
    for (const ReportGroup& g : report.Groups) {
        if (report.By == Grouping::Day) {
            std::snprintf(line, sizeof line, "%-10s  %s\n", g.Label.c_str(),
                          DurationToStr(g.Total).c_str());
        } else {
            const std::string span = DayText(g.FirstDay) + " .. " + DayText(g.LastDay);
            std::snprintf(line, sizeof line, "%-10s  %-24s  %s\n", g.Label.c_str(), span.c_str(),
                          DurationToStr(g.Total).c_str());
        }
        out += line;
        if (!several) continue;
        for (std::size_t p = 0; p < report.Projects.size(); ++p) {
            if (g.PerProject[p] == 0) continue;
            out += "    " + DurationToStr(g.PerProject[p]) + "  " +
                   TerminalText(report.Projects[p]) + "\n";
        }
    }
    if (!report.Groups.empty()) out += "\n";
    for (std::size_t p = 0; p < report.Projects.size(); ++p) {
        out += "Total " + DurationToStr(report.ProjectTotals[p]) + "  " +
               TerminalText(report.Projects[p]) + "\n";
    }
    // With no projects the loop above prints nothing, so the grand total is still written and the
    // text is not empty.
    if (several || report.Projects.empty()) out += "Total " + DurationToStr(report.Total) + "\n";
    return out;
}

std::string SessionsText(const Report& report) {
    std::string out;
    for (const ReportSession& s : report.Sessions) {
        out += IsoLocalText(s.Begin) + "  " + IsoLocalText(s.End) + "  " + DurationToStr(s.Length) +
               "  " + TerminalText(report.Projects[static_cast<std::size_t>(s.Project)]);
        if (report.WithMachines) out += "  (" + TerminalText(s.Machine) + ")";
        out += "\n";
        // Each line of the note under its session, so no line of it looks like one.
        for (std::size_t at = 0; at < s.Note.size();) {
            // Without a further line break find gives npos, which min turns into the end of the
            // note; at then lands past the end and stops the loop. A line break that ends the note
            // adds no blank line.
            const std::size_t end = std::min(s.Note.find('\n', at), s.Note.size());
            out += "    " + TerminalText(s.Note.substr(at, end - at)) + "\n";
            at = end + 1;
        }
    }
    return out;
}

}  // namespace vel
