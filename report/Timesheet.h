#pragma once
// A timesheet to hand in: per project and period the sessions with begin, end,
// length and note, the totals per period, per project and in all. Built from a
// report with its sessions; written as HTML here, as PDF by report/pdf.

#include <string>
#include <vector>

#include "report/Report.h"

namespace vel {

struct TimesheetRow {
    std::string Begin;  // "2026-12-23 14:00:00", local
    std::string End;
    std::string Length;  // duration text
    std::string Note;
};

struct TimesheetPeriod {
    std::string Label;  // "2026-12-23", "2026-W52 (2026-12-21 .. 2026-12-27)", "2026-12"
    std::vector<TimesheetRow> Rows;
    std::string Total;
};

struct TimesheetProject {
    std::string Name;
    std::vector<TimesheetPeriod> Periods;  // those with sessions only
    std::string Total;
};

struct Timesheet {
    std::string Title;                       // "Timesheet"
    std::string Person;                      // "" when no name is set
    std::string Range;                       // "2026-12-01 .. 2026-12-31"
    std::vector<TimesheetProject> Projects;  // those with sessions only
    std::string GrandTotal;
};

// A session goes to the period of its begin's day; the totals are the sums of the
// lengths listed, so every total is the sum of what stands above it.
Timesheet BuildTimesheet(const Report& report, const std::string& person);

// A page of its own, to print or to mail: UTF-8 HTML with the values escaped, a
// print style sheet, the notes' line breaks kept.
std::string TimesheetHtml(const Timesheet& sheet);

// Whether the locale (a POSIX name such as "en_US.UTF-8", or "en_US") prints on
// Letter paper: the United States, Canada, Mexico and the others of that size.
bool LocaleUsesLetter(const std::string& locale);

// "<" "&" and the quotes as HTML entities.
std::string HtmlEscaped(const std::string& text);

}  // namespace vel
