// A month's timesheet as PDF from a 100,000-session project with a note on every
// tenth session: the report, the sheet and the PDF file, as the tool makes them.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/NotesFile.h"
#include "core/SessionNotes.h"
#include "report/Calendar.h"
#include "report/Report.h"
#include "report/Timesheet.h"
#include "report/pdf/TimesheetPdf.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// Builds the project, its notes and the request once, untimed, then times report, sheet and PDF
// together on each pass. The passes share this input and overwrite one file in a temporary folder.
constexpr int kSessions = 100'000;

void BM_MonthTimesheetPdf(benchmark::State& state) {
    std::vector<TSession> sessions(kSessions);
    std::vector<SessionNotes::Entry> noted;
    for (int i = 0; i < kSessions; ++i) {
        // Begins step by 0.01 day, 100 sessions a day over 1,000 days. Lengths run from 0 to 0.096
        // day, so many overlap later sessions.
        sessions[static_cast<std::size_t>(i)] = {40000 + i * 0.01, 0.001 * (i % 97)};
        if (i % 10 == 0)
            noted.push_back({i, "Session " + std::to_string(i) +
                                    ": fixed the login form, reviewed the report"});
    }
    const SessionNotes notes(std::move(noted));
    ProjectSessions project;
    project.Name = "Website";
    project.Sessions = sessions;
    // Only a pointer is kept, so notes must outlive the loop.
    project.Notes = &notes;
    // The month of the middle session.
    const int middle = DayOf(sessions[kSessions / 2].SessionBegin);
    const CivilDate date = DateOfDay(middle);
    int first = 0, last = 0;
    TryDayOfDate(date.Year, date.Month, 1, first);
    // Adding 31 to the first day lands in the next month whatever the length: from 1 November on 2
    // December, whose group starts on the 1st, less one gives 30 November.
    last = GroupStart(first + 31, Grouping::Month) - 1;
    ReportRequest request;
    request.Range = DayRange{first, last};
    request.By = Grouping::Week;
    request.WithSessions = true;
    test::TempDir dir;
    const std::string path = dir.File("month.pdf");
    EnsureGuiApplication();
    std::size_t rows = 0;
    for (auto _ : state) {
        const Report report =
            BuildReport({&project, 1}, request, [](std::int64_t) { return 3600; });
        const Timesheet sheet = BuildTimesheet(report, "Ada Example");
        std::string error;
        // After an error the loop ends once this pass is done.
        if (!WriteTimesheetPdf(sheet, path, Paper::A4, error)) state.SkipWithError(error.c_str());
        rows = report.Sessions.size();
    }
    state.counters["sessions"] = static_cast<double>(rows);
}

BENCHMARK(BM_MonthTimesheetPdf)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace vel
