#include "report/Report.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// 9999-12-31 and the days after it cannot be shown as dates.
constexpr double kLastUsableDay = 2958465;

bool Usable(const TSession& s) {
    return std::isfinite(s.SessionLength) && std::isfinite(s.SessionBegin) &&
           s.SessionBegin >= 0 && s.SessionBegin < kLastUsableDay;
}

double LengthOf(const ProjectSessions& project, std::size_t i) {
    return static_cast<int>(i) == project.RunningIndex ? project.RunningLength
                                                       : project.Sessions[i].SessionLength;
}

// The days that sessions touch, for a report without a range.
}  // namespace

DayRange DaysWithSessions(std::span<const ProjectSessions> projects) {
    double first = kLastUsableDay, last = -1;
    for (const ProjectSessions& p : projects) {
        for (std::size_t i = 0; i < p.Sessions.size(); ++i) {
            const TSession& s = p.Sessions[i];
            if (!Usable(s)) continue;
            const double length = LengthOf(p, i);
            if (!std::isfinite(length)) continue;
            first = std::min(first, s.SessionBegin);
            // An hour of margin for a day on which the clock went back.
            last = std::max(last, s.SessionBegin + std::max(length, 0.0) + (length > 0 ? kOneHour : 0));
        }
    }
    if (last < first) return {};
    return {static_cast<int>(first), static_cast<int>(std::min(last, kLastUsableDay - 1))};
}

namespace {

// Adds the sessions' time to the days of the range.
class DayAccumulator {
public:
    DayAccumulator(const DayRange& range, const LocalTimeline& timeline)
        : range_(range), timeline_(timeline), regular_(static_cast<std::size_t>(range.DayCount())) {
        for (int d = range.FirstDay; d <= range.LastDay; ++d) {
            regular_[static_cast<std::size_t>(d - range.FirstDay)] = timeline.IsRegularDay(d);
        }
        if (!range.Empty()) {
            utcFirst_ = timeline.ToUtc(range.FirstDay);
            utcEnd_ = timeline.ToUtc(range.LastDay + 1.0);
        }
    }

    // Adds one session to days (the range's day totals of its project). True when
    // some part of it lies in the range.
    bool Add(TDateTime begin, double length, double* days) const {
        const int day = static_cast<int>(begin);  // begin >= 0: truncation is floor
        const unsigned index = static_cast<unsigned>(day - range_.FirstDay);
        if (length <= 0) {
            // Nothing to cut: it counts whole on the day it began.
            if (index >= regular_.size()) return false;
            days[index] += length;
            return true;
        }
        // Most sessions end on the day they began, and most days have no jump of the
        // clock: there wall-clock arithmetic is real time.
        if (index < regular_.size() && regular_[index] && begin + length <= day + 1.0) {
            days[index] += length;
            return true;
        }
        return AddAcrossDays(begin, length, days);
    }

    double UtcFirst() const { return utcFirst_; }
    double UtcEnd() const { return utcEnd_; }

private:
    bool AddAcrossDays(TDateTime begin, double length, double* days) const {
        if (range_.Empty()) return false;
        // Cheap refusal of the many sessions far before or after the range.
        if (begin + length < range_.FirstDay - 1.0 || begin > range_.LastDay + 2.0) return false;
        const double utcBegin = timeline_.ToUtc(begin);
        const double utcEnd = utcBegin + length;
        double from = std::max(utcBegin, utcFirst_);
        const double to = std::min(utcEnd, utcEnd_);
        if (from >= to) return false;

        int day = std::clamp(static_cast<int>(std::floor(timeline_.ToLocal(from))),
                             range_.FirstDay, range_.LastDay);
        // Rounding may put an instant at a midnight on the wrong side of it.
        while (day < range_.LastDay && timeline_.ToUtc(day + 1.0) <= from) ++day;
        while (day > range_.FirstDay && timeline_.ToUtc(static_cast<double>(day)) > from) --day;
        while (from < to && day <= range_.LastDay) {
            const double midnight = timeline_.ToUtc(day + 1.0);
            const double until = std::min(to, midnight);
            days[day - range_.FirstDay] += until - from;
            from = until;
            ++day;
        }
        return true;
    }

    DayRange range_;
    const LocalTimeline& timeline_;
    std::vector<char> regular_;
    double utcFirst_ = 0, utcEnd_ = 0;
};

}  // namespace

Report BuildReport(std::span<const ProjectSessions> projects, const ReportRequest& request,
                   const UtcOffsetFunction& offsetAt) {
    Report report;
    report.By = request.By;
    report.Range = request.Range ? *request.Range : DaysWithSessions(projects);
    const DayRange range = report.Range;
    const std::size_t dayCount = static_cast<std::size_t>(range.DayCount());
    const LocalTimeline timeline(range.Empty() ? 0 : range.FirstDay,
                                 range.Empty() ? 0 : range.LastDay, offsetAt);
    const DayAccumulator accumulator(range, timeline);

    std::vector<std::vector<double>> dayTotals(projects.size());
    for (std::size_t p = 0; p < projects.size(); ++p) {
        const ProjectSessions& project = projects[p];
        report.Projects.push_back(project.Name);
        dayTotals[p].assign(dayCount, 0.0);
        double* days = dayTotals[p].data();
        const TSession* sessions = project.Sessions.data();
        const std::size_t count = project.Sessions.size();
        for (std::size_t i = 0; i < count; ++i) {
            const TSession& s = sessions[i];
            const double length =
                static_cast<int>(i) == project.RunningIndex ? project.RunningLength : s.SessionLength;
            if (!(std::isfinite(length) && std::isfinite(s.SessionBegin) && s.SessionBegin >= 0 &&
                  s.SessionBegin < kLastUsableDay)) {
                ++report.LeftOut;
                continue;
            }
            const bool inRange = accumulator.Add(s.SessionBegin, length, days);
            if (inRange && request.WithSessions) {
                ReportSession entry;
                entry.Project = static_cast<int>(p);
                entry.Begin = s.SessionBegin;
                entry.Length = length;
                entry.UtcBegin = timeline.ToUtc(s.SessionBegin);
                entry.UtcEnd = entry.UtcBegin + std::max(length, 0.0);
                entry.End = length > 0 ? timeline.ToLocal(entry.UtcEnd) : s.SessionBegin;
                report.Sessions.push_back(entry);
            }
        }
    }

    // Days into groups: consecutive days with the same group start.
    report.ProjectTotals.assign(projects.size(), 0.0);
    for (int d = range.FirstDay; d <= range.LastDay;) {
        const int start = GroupStart(d, request.By);
        ReportGroup group;
        group.Label = GroupLabel(d, request.By);
        group.FirstDay = d;
        group.PerProject.assign(projects.size(), 0.0);
        int last = d;
        while (last + 1 <= range.LastDay && GroupStart(last + 1, request.By) == start) ++last;
        group.LastDay = last;
        for (std::size_t p = 0; p < projects.size(); ++p) {
            double sum = 0;
            for (int k = d; k <= last; ++k) sum += dayTotals[p][static_cast<std::size_t>(k - range.FirstDay)];
            group.PerProject[p] = sum;
            group.Total += sum;
            report.ProjectTotals[p] += sum;
        }
        report.Total += group.Total;
        report.Groups.push_back(std::move(group));
        d = last + 1;
    }
    return report;
}

}  // namespace vel
