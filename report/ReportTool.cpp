/*
 * Turns a command line into a report on the time of a folder's projects, as text, CSV, calendar
 * entries, HTML or PDF. ParseOptions fills an Options or throws UsageError, and RunReportTool then
 * follows one fixed path: list the local projects and those of the shared folder, narrow both by
 * machine and name, load the local files, build the report, merge it, render it. Failures on the
 * way end with an exit status and a message in err. Warnings join err after rendering and leave
 * the status alone.
 */
#include "report/ReportTool.h"

#include <algorithm>
#include <new>
#include <optional>

#include "platform/Errors.h"
#include "report/Export.h"
#include "report/ProjectFolder.h"
#include "report/Report.h"
#include "report/SharedReport.h"
#include "report/Timesheet.h"
#include "storage/Options.h"

namespace vel {

namespace {

struct Options {
    std::string Dir;
    std::optional<std::string> Project;
    std::optional<std::string> Machine;
    std::optional<int> From, To;
    Grouping By = Grouping::Day;
    std::string Format = "text";
    bool Sessions = false;
    bool Help = false;
    std::string Output;  // "": standard output
};

struct UsageError {
    std::string Message;
};

// An empty folder stays empty, since a lone '/' would name the root of the file system. "work"
// becomes "work/".
std::string WithSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

int ParseDayOption(const std::string& option, const std::string& value) {
    const std::optional<int> day = ParseDayText(value);
    if (!day) throw UsageError{option + " wants a date as yyyy-mm-dd, not '" + value + "'"};
    return *day;
}

// An option given twice keeps its last value. Checks that involve two options wait until the loop
// is over, so the order of the arguments does not matter to them.
Options ParseOptions(const std::vector<std::string>& args, const std::string& defaultDir) {
    Options o;
    o.Dir = defaultDir;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only, so a value may hold more of them: "--project=a=b" gives
        // arg "--project" and the value "a=b". Arguments with a single dash are not split.
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        // Without an inline value this takes the next argument and moves i past it, whatever it
        // looks like: "--project --sessions" asks for a project called "--sessions". A branch must
        // therefore call it exactly once, as --by and --format do by keeping the result.
        const auto value = [&]() -> std::string {
            if (inlineValue) return *inlineValue;
            if (i + 1 >= args.size()) throw UsageError{arg + " wants a value"};
            return args[++i];
        };
        const auto noValue = [&] {
            if (inlineValue) throw UsageError{arg + " takes no value"};
        };
        if (arg == "--help" || arg == "-h") {
            noValue();
            o.Help = true;
        } else if (arg == "--dir") {
            o.Dir = value();
            if (o.Dir.empty()) throw UsageError{"--dir wants a folder"};
            o.Dir = WithSeparator(o.Dir);
        } else if (arg == "--project") {
            o.Project = value();
        } else if (arg == "--machine") {
            o.Machine = value();
        } else if (arg == "--from") {
            o.From = ParseDayOption(arg, value());
        } else if (arg == "--to") {
            o.To = ParseDayOption(arg, value());
        } else if (arg == "--by") {
            const std::string v = value();
            const std::optional<Grouping> by = ParseGrouping(v);
            if (!by) throw UsageError{"--by wants day, week or month, not '" + v + "'"};
            o.By = *by;
        } else if (arg == "--format") {
            o.Format = value();
            if (o.Format != "text" && o.Format != "csv" && o.Format != "ics" &&
                o.Format != "html" && o.Format != "pdf") {
                throw UsageError{"--format wants text, csv, ics, html or pdf, not '" + o.Format +
                                 "'"};
            }
        } else if (arg == "--output") {
            o.Output = value();
            if (o.Output.empty()) throw UsageError{"--output wants a file"};
        } else if (arg == "--sessions") {
            noValue();
            o.Sessions = true;
        } else {
            // args[i] rather than arg, which may have lost its "=value" part: the message shows
            // the argument as it was typed.
            throw UsageError{"unknown option '" + args[i] + "'"};
        }
    }
    if (o.From && o.To && *o.From > *o.To) throw UsageError{"--from lies after --to"};
    if (o.Format == "pdf" && o.Output.empty()) throw UsageError{"--format pdf wants --output FILE"};
    return o;
}

}  // namespace

// Written by hand beside ParseOptions and the kTool statuses: an option, format or status changed
// there has to be changed here too.
std::string ReportToolUsage() {
    return "Usage: veltrum-report [options]\n"
           "Prints the time counted in Veltrum's projects, per day, week or month.\n"
           "It only reads the project files, so it may run while Veltrum runs.\n"
           "\n"
           "  --dir DIR          the folder of the projects (default: this program's folder)\n"
           "  --project NAME     one project (default: all)\n"
           "  --machine NAME     one machine of the shared folder, by its name or id\n"
           "                     (default: all of them and this one)\n"
           "  --from YYYY-MM-DD  first local day (default: the first day with a session)\n"
           "  --to YYYY-MM-DD    last local day (default: the last day with a session)\n"
           "  --by day|week|month  grouping of the totals; weeks are ISO weeks (default: day)\n"
           "  --format text|csv|ics|html|pdf  output format (default: text); ics lists\n"
           "                     sessions; html and pdf are a timesheet of the sessions\n"
           "  --output FILE      write to FILE instead of standard output (pdf needs it)\n"
           "  --sessions         list the sessions in the range instead of the totals\n"
           "  --help             this text\n"
           "\n"
           "Exit status: 0 done, 2 bad option, 3 no such project, 4 a file cannot be read.\n";
}

int RunReportTool(const std::vector<std::string>& args, const ReportToolContext& context,
                  std::string& out, std::string& err) {
    const std::string prefix = "veltrum-report: ";
    Options o;
    try {
        o = ParseOptions(args, context.DefaultDir);
    } catch (const UsageError& e) {
        err = prefix + e.Message + "\nTry 'veltrum-report --help'.\n";
        return kToolUsage;
    }
    if (o.Help) {
        out = ReportToolUsage();
        return kToolOk;
    }

    // One listing of the folder names every project and its file.
    std::vector<ListedProject> listed;
    try {
        listed = ListReportableProjects(context.Files, o.Dir);
    } catch (const EFolderReadError& e) {
        err = prefix + e.what() + "\n" + prefix + e.Detail() + "\n";
        return kToolUnreadable;
    }
    // This machine's projects, and the other machines' when a shared folder is set.
    const SharedFolderProjects shared = LoadSharedFolderProjects(context.Files, o.Dir);
    // Without --machine everything is chosen. With it, this machine can match only while a shared
    // folder is active.
    const bool localChosen =
        !o.Machine || (shared.Active && IsMachineNamed(shared.Local, *o.Machine));
    // One flag per entry of shared.Machines, yet read below with indexes into shared.Projects: the
    // two lists must have the same length and order, with a machine repeated for each of its
    // projects.
    std::vector<bool> otherChosen;
    bool machineFound = localChosen;
    for (const MachineOfProject& m : shared.Machines) {
        otherChosen.push_back(!o.Machine || IsMachineNamed(m, *o.Machine));
        machineFound = machineFound || otherChosen.back();
    }
    if (!machineFound) {
        err = prefix + "no machine '" + *o.Machine + "'" +
              (shared.Active ? " in the shared folder" : ": no shared folder is set") + "\n";
        return kToolNoProject;
    }
    if (!localChosen) listed.clear();
    if (o.Project) {
        const auto it = std::find_if(listed.begin(), listed.end(),
                                     [&](const ListedProject& p) { return p.Name == *o.Project; });
        bool elsewhere = false;
        for (std::size_t p = 0; p < shared.Projects.size(); ++p) {
            elsewhere = elsewhere || (otherChosen[p] && shared.Projects[p].Name == *o.Project);
        }
        if (it == listed.end() && !elsewhere) {
            err = prefix + "no project '" + *o.Project + "' in " + o.Dir + "\n";
            return kToolNoProject;
        }
        if (it != listed.end()) {
            // The braces copy the element before the vector is overwritten, so it may point into
            // listed itself.
            listed = {*it};
        } else {
            listed.clear();
        }
    }

    std::vector<LoadedProject> loaded;
    try {
        for (const ListedProject& p : listed) loaded.push_back(LoadProjectForReport(p));
    } catch (const Exception& e) {
        err = prefix + e.what() + "\n";
        if (!e.Detail().empty()) err += prefix + e.Detail() + "\n";
        return kToolUnreadable;
    } catch (const std::bad_alloc&) {
        err = prefix + "not enough memory to read the projects of " + o.Dir + "\n";
        return kToolUnreadable;
    }

    // Each entry holds a span and a pointer into loaded or shared.Projects, not copies of the
    // sessions and notes. Both must stay alive and unresized until BuildReport returns, so loaded
    // has to be filled completely before the first entry is made here.
    std::vector<ProjectSessions> projects;
    std::vector<MachineOfProject> machines;
    for (const LoadedProject& p : loaded) {
        // RunningIndex keeps its -1, so a session still running in Veltrum counts with the length
        // found in the loaded list.
        projects.push_back({p.Name, p.Sessions});
        projects.back().Notes = &p.Notes;
        // machines grows in step with projects: entry n is the machine of project n, and
        // MergeProjectsByName is handed the list in that order.
        machines.push_back(shared.Local);
    }
    for (std::size_t p = 0; p < shared.Projects.size(); ++p) {
        if (!otherChosen[p] || (o.Project && shared.Projects[p].Name != *o.Project)) continue;
        projects.push_back({shared.Projects[p].Name, shared.Projects[p].Sessions});
        projects.back().Notes = &shared.Projects[p].Notes;
        machines.push_back(shared.Machines[p]);
    }
    ReportRequest request;
    request.By = o.By;
    const bool timesheet = o.Format == "html" || o.Format == "pdf";
    request.WithSessions = o.Sessions || o.Format == "ics" || timesheet;
    if (o.From || o.To) {
        // One end given: the other is the first or last day with a session.
        DayRange range = DaysWithSessions(projects);
        // No usable session at all: the one given day serves as both ends, so --from 2026-03-10
        // alone reports on just that day. The zeros are never reached, because at least one of the
        // two options is set here.
        if (range.Empty())
            range = {o.From.value_or(o.To.value_or(0)), o.To.value_or(o.From.value_or(0))};
        // A given end wins over the one found. With sessions from 2026-03-02 to 2026-03-20 and
        // only --from 2026-03-10, the range is 10 to 20 March.
        request.Range = DayRange{o.From.value_or(range.FirstDay), o.To.value_or(range.LastDay)};
    }
    Report report = BuildReport(projects, request, context.OffsetAt);
    if (shared.Active) MergeProjectsByName(report, machines);

    if (timesheet) {
        const Timesheet sheet =
            BuildTimesheet(report, OptionsStore(context.Files, o.Dir).ReadOptions().Name);
        if (o.Format == "html") {
            out = TimesheetHtml(sheet);
        } else {
            // This text stands when no writer is set; a writer that fails is handed the same
            // string and can replace it with its own reason. The PDF goes to o.Output, which
            // ParseOptions made sure is not empty, and out stays untouched.
            std::string why = "no PDF writer beside this program";
            if (!context.WritePdf ||
                !context.WritePdf(sheet, o.Output, LocaleUsesLetter(context.PaperLocale), why)) {
                err = prefix + why + "\n";
                return kToolUnreadable;
            }
        }
    } else if (o.Format == "ics") {
        const TDateTime now = context.Clock.Now();
        const LocalTimeline timeline(DayOf(now), DayOf(now), context.OffsetAt);
        out = SessionsIcs(report, timeline.ToUtc(now));
    } else if (o.Format == "csv") {
        out = o.Sessions ? SessionsCsv(report) : TotalsCsv(report);
    } else {
        out = o.Sessions ? SessionsText(report) : TotalsText(report);
    }
    // From here on err is added to, not replaced: these are warnings beside a finished report and
    // do not change the exit status.
    for (const std::string& message : shared.Messages) err += prefix + message + "\n";
    if (report.LeftOut > 0) {
        err += prefix + std::to_string(report.LeftOut) +
               " session(s) with a damaged begin or length left out\n";
    }
    // Only reports that show sessions carry notes; a notes file left out is told then.
    if (request.WithSessions) {
        for (const LoadedProject& p : loaded) {
            if (!p.NotesProblem.empty())
                err += prefix + "the notes of project '" + p.Name +
                       "' are left out: " + p.NotesProblem + "\n";
        }
    }
    if (!o.Output.empty() && o.Format != "pdf") {
        try {
            // The one file the tool writes is the user's own, never through the
            // folder's file system, which the report only reads.
            DefaultFileSystem().ReplaceContents(o.Output, out);
        } catch (const Exception& e) {
            err += prefix + e.what() + "\n";
            return kToolUnreadable;
        }
        // The text now lies in the file; emptying out keeps the caller from printing it as well.
        out.clear();
    }
    return kToolOk;
}

}  // namespace vel
