#pragma once
// Where the time went: the totals per day, ISO week or month and project over a range
// of local days, and the sessions that fall into it. Plain C++ over the session lists
// of core/; it reads and changes no file.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Session.h"
#include "core/SessionNotes.h"
#include "report/Calendar.h"
#include "report/LocalTimeline.h"

namespace vel {

// One project's sessions as the report reads them.
struct ProjectSessions {
    std::string Name;
    std::span<const TSession> Sessions;
    // The session that is running (counting or held), whose length in the list is that
    // of its last tick; RunningLength is its length up to now. -1: none.
    int RunningIndex = -1;
    double RunningLength = 0;
    // The sessions' notes, by their index in Sessions; null: none.
    const SessionNotes* Notes = nullptr;
};

struct ReportRequest {
    // Local days; nothing: from the first day any session touches to the last.
    std::optional<DayRange> Range;
    Grouping By = Grouping::Day;
    bool WithSessions = false;  // also list the sessions that overlap the range
};

struct ReportGroup {
    std::string Label;  // "2026-12-21", "2026-W52", "2026-12"
    int FirstDay = 0;   // the part of the group inside the range
    int LastDay = 0;
    std::vector<double> PerProject;  // days, in the order of Report::Projects
    double Total = 0;
};

struct ReportSession {
    int Project = 0;      // index into Report::Projects
    TDateTime Begin = 0;  // local, as stored
    TDateTime End = 0;    // local wall clock at the end (begin when the length is not positive)
    double Length = 0;    // days, as stored (the running one: up to now)
    double UtcBegin = 0;  // the same instants in UTC, days since 1899-12-30
    double UtcEnd = 0;
    std::string Note;  // "" for none
    // The machine the session was counted on (MergeProjectsByName); empty: this one, in a
    // report of one machine.
    std::string Machine;    // its label
    std::string MachineId;  // its identity
};

struct Report {
    DayRange Range;
    Grouping By = Grouping::Day;
    std::vector<std::string> Projects;
    std::vector<ReportGroup> Groups;  // every group of the range, empty ones too
    std::vector<double> ProjectTotals;
    double Total = 0;
    std::vector<ReportSession> Sessions;  // in project order, then list order
    // Sessions left out as damaged: a begin before 1900 or an end after 9999-12-30, a
    // length that is negative or longer than a hundred years, or a begin or length
    // that is not a finite number.
    int LeftOut = 0;
    // The sessions of several machines (MergeProjectsByName): exports name each one's.
    bool WithMachines = false;
};

// From the first local day that a usable session touches to the last; empty when none.
DayRange DaysWithSessions(std::span<const ProjectSessions> projects);

// A session is cut at every local midnight it crosses and each part counts on its
// own day; the parts are real time, so a day on which the clocks go forward holds at
// most 23 hours and one on which they go back 25. A session of length zero counts on
// its begin's day. offsetAt gives the local time-zone rules.
Report BuildReport(std::span<const ProjectSessions> projects, const ReportRequest& request,
                   const UtcOffsetFunction& offsetAt = SystemUtcOffset());

}  // namespace vel
