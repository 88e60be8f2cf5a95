#pragma once
// veltrum-report: the report of a folder's projects on standard output.

#include <functional>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "platform/FileSystem.h"
#include "report/LocalTimeline.h"
#include "report/Timesheet.h"

namespace vel {

// Exit statuses.
inline constexpr int kToolOk = 0;
inline constexpr int kToolUsage = 2;       // a bad option or value
inline constexpr int kToolNoProject = 3;   // --project names none of the folder's projects
inline constexpr int kToolUnreadable = 4;  // the folder or a project file cannot be read

struct ReportToolContext {
    FileSystem& Files;
    const vel::Clock& Clock;     // "now" of the DTSTAMP and of the week and month ranges
    UtcOffsetFunction OffsetAt;  // the local time-zone rules
    std::string DefaultDir;      // the executable's folder, with its trailing separator
    // The locale whose paper a timesheet takes ("en_US.UTF-8": Letter; else A4).
    std::string PaperLocale = {};
    // Writes a timesheet as PDF; false with the reason. Empty: no PDF can be made.
    std::function<bool(const Timesheet&, const std::string& path, bool letter, std::string& error)>
        WritePdf = {};
};

// Runs the tool on the arguments after the program name. The output goes to out,
// messages to err ("veltrum-report: ..."); returns the exit status.
int RunReportTool(const std::vector<std::string>& args, const ReportToolContext& context,
                  std::string& out, std::string& err);

// The --help text.
std::string ReportToolUsage();

}  // namespace vel
