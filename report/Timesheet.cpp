/*
 * Turns a report into a timesheet of finished strings and renders that as an HTML page.
 * BuildTimesheet sorts the sessions into projects and periods, adds up their lengths as numbers
 * and converts each sum to text when it is complete. TimesheetHtml then only places these strings
 * in the page and does no arithmetic of its own. Small helpers format times and labels, escape
 * text and choose the paper size from a locale.
 */
#include "report/Timesheet.h"

#include <algorithm>
#include <cmath>

#include "core/DurationText.h"
#include "report/Calendar.h"
#include "report/Export.h"

namespace vel {

namespace {

// Puts a space for the ISO separator at index 10: "2026-12-23T14:00:00" becomes "2026-12-23
// 14:00:00". A text too short to have one passes unchanged.
std::string LocalText(TDateTime value) {
    std::string text = IsoLocalText(value);
    if (text.size() > 10 && text[10] == 'T') text[10] = ' ';
    return text;
}

std::string PeriodLabel(const ReportGroup& group, Grouping by) {
    if (by == Grouping::Day) return group.Label;
    return group.Label + " (" + DayText(group.FirstDay) + " .. " + DayText(group.LastDay) + ")";
}

}  // namespace

Timesheet BuildTimesheet(const Report& report, const std::string& person) {
    Timesheet sheet;
    sheet.Title = "Timesheet";
    sheet.Person = person;
    sheet.Range = report.Range.Empty()
                      ? std::string()
                      : DayText(report.Range.FirstDay) + " .. " + DayText(report.Range.LastDay);
    // The sums at all three levels add the numeric lengths, not their texts, so nothing the
    // formatting drops is carried upwards.
    double grand = 0;
    for (std::size_t p = 0; p < report.Projects.size(); ++p) {
        TimesheetProject project;
        project.Name = report.Projects[p];
        double projectTotal = 0;
        // Report::Sessions are in project order, then list order; each goes to the
        // period of its begin (the range's first one for a begin before it).
        std::vector<std::vector<const ReportSession*>> perGroup(report.Groups.size());
        for (const ReportSession& s : report.Sessions) {
            // With no groups perGroup is empty too, so every session must be skipped before
            // perGroup[g] is reached.
            if (static_cast<std::size_t>(s.Project) != p || report.Groups.empty()) continue;
            const int day = DayOf(s.Begin);
            // Finds the first group that does not end before the session's day, which needs the
            // groups in ascending order. With last days 10, 20 and 30, day 15 gives g = 1 and day
            // 5 gives 0; day 35 stays at the last group, g = 2.
            std::size_t g = 0;
            while (g + 1 < report.Groups.size() && report.Groups[g].LastDay < day) ++g;
            perGroup[g].push_back(&s);
        }
        for (std::size_t g = 0; g < report.Groups.size(); ++g) {
            if (perGroup[g].empty()) continue;
            // List order need not be time order, so the rows are sorted by begin. Only pointers
            // move; the report itself is unchanged.
            std::sort(
                perGroup[g].begin(), perGroup[g].end(),
                [](const ReportSession* a, const ReportSession* b) { return a->Begin < b->Begin; });
            TimesheetPeriod period;
            period.Label = PeriodLabel(report.Groups[g], report.By);
            double total = 0;
            for (const ReportSession* s : perGroup[g]) {
                period.Rows.push_back(
                    {LocalText(s->Begin), LocalText(s->End), DurationToStr(s->Length), s->Note});
                // A session with a NaN, infinite or negative length still gets its row but adds
                // nothing; a single NaN would otherwise turn this total and those above it into
                // NaN.
                if (std::isfinite(s->Length) && s->Length > 0) total += s->Length;
            }
            period.Total = DurationToStr(total);
            projectTotal += total;
            project.Periods.push_back(std::move(period));
        }
        // Skipped before its total is made, so sheet.Projects is empty exactly when no project has
        // a listed session, which the outputs test for their "No sessions" line.
        if (project.Periods.empty()) continue;
        project.Total = DurationToStr(projectTotal);
        grand += projectTotal;
        sheet.Projects.push_back(std::move(project));
    }
    sheet.GrandTotal = DurationToStr(grand);
    return sheet;
}

bool LocaleUsesLetter(const std::string& locale) {
    const std::size_t under = locale.find('_');
    // Names without a territory, such as "C" or "POSIX", end here and mean A4 to the callers.
    if (under == std::string::npos) return false;
    // Two characters after the underscore leave out the encoding: "en_US.UTF-8" gives "US". A name
    // ending in the underscore gives an empty string, which matches no entry.
    const std::string territory = locale.substr(under + 1, 2);
    for (const char* letter :
         {"US", "CA", "MX", "PH", "CL", "CO", "VE", "PR", "GT", "CR", "PA", "SV", "NI", "DO"})
        if (territory == letter) return true;
    return false;
}

// Working byte by byte is enough for UTF-8: the bytes of a multi-byte character are all 0x80 or
// above and never equal one of these five ASCII characters.
std::string HtmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string TimesheetHtml(const Timesheet& sheet) {
    std::string out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>" +
        HtmlEscaped(sheet.Title) + (sheet.Range.empty() ? "" : " " + HtmlEscaped(sheet.Range)) +
        "</title>\n<style>\n"
        "body{font-family:sans-serif;font-size:10pt;margin:2em}\n"
        "table{border-collapse:collapse;width:100%;margin-bottom:1em}\n"
        "th,td{text-align:left;vertical-align:top;padding:2px 6px;border-bottom:1px solid #ccc}\n"
        "td.len,th.len{text-align:right;white-space:nowrap}\n"
        "td.note{white-space:pre-wrap}\n"
        "tr.total td{font-weight:bold;border-bottom:2px solid #000}\n"
        "@media print{body{margin:0}h2{break-after:avoid}tr{break-inside:avoid}}\n"
        "</style></head><body>\n";
    out += "<h1>" + HtmlEscaped(sheet.Title) + "</h1>\n";
    if (!sheet.Person.empty()) out += "<p class=\"person\">" + HtmlEscaped(sheet.Person) + "</p>\n";
    if (!sheet.Range.empty()) out += "<p class=\"range\">" + HtmlEscaped(sheet.Range) + "</p>\n";
    if (sheet.Projects.empty()) out += "<p>No sessions in this range</p>\n";
    for (const TimesheetProject& project : sheet.Projects) {
        out += "<h2>" + HtmlEscaped(project.Name) + "</h2>\n";
        for (const TimesheetPeriod& period : project.Periods) {
            out += "<table>\n<caption>" + HtmlEscaped(period.Label) +
                   "</caption>\n<tr><th>Begin</th><th>End</th><th class=\"len\">Length</th>"
                   "<th>Note</th></tr>\n";
            for (const TimesheetRow& row : period.Rows) {
                out += "<tr><td>" + HtmlEscaped(row.Begin) + "</td><td>" + HtmlEscaped(row.End) +
                       "</td><td class=\"len\">" + HtmlEscaped(row.Length) +
                       "</td><td class=\"note\">" + HtmlEscaped(row.Note) + "</td></tr>\n";
            }
            // The label spans Begin and End so that the total falls under Length; the empty last
            // cell fills the Note column.
            out += "<tr class=\"total\"><td colspan=\"2\">Total " + HtmlEscaped(period.Label) +
                   "</td><td class=\"len\">" + period.Total + "</td><td></td></tr>\n</table>\n";
        }
        out += "<p class=\"project-total\"><b>Total " + HtmlEscaped(project.Name) + ": " +
               project.Total + "</b></p>\n";
    }
    out += "<p class=\"grand-total\"><b>Grand total: " + sheet.GrandTotal + "</b></p>\n";
    out += "</body></html>\n";
    return out;
}

}  // namespace vel
