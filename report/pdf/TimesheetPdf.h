#pragma once
// The timesheet as PDF (Qt's QPdfWriter): A4 or Letter, the title, the person and
// the range at the top of the first page, "Page n of m" at the foot of every one.
// Needs a QGuiApplication; EnsureGuiApplication makes one on the offscreen
// platform when there is none, so it runs without a display.

#include <string>

#include "report/Timesheet.h"

namespace vel {

enum class Paper { A4, Letter };

// Writes sheet to path; false with the reason in error when the file cannot be made.
bool WriteTimesheetPdf(const Timesheet& sheet, const std::string& path, Paper paper,
                       std::string& error);

// A QGuiApplication for a process that has none (the report tool): offscreen
// unless a platform is asked for. Nothing when one exists.
void EnsureGuiApplication();

}  // namespace vel
