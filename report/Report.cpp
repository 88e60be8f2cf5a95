#include "report/Report.h"

#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// 9999-12-31 and the days after it cannot be shown as dates.
constexpr double kLastUsableDay = 2958465;
// 1900-01-01.
constexpr double kFirstUsableDay = 2;
// No session of a person lasts a hundred years: a longer one is a damaged record.
constexpr double kLongestSession = 36525;

// A session the report can count: begun in the years 1900 to 9999, a length from zero
// to a hundred years, ended before 9999-12-31. Comparisons with NaN are false, so a
// begin or length that is not a number fails, and so does an infinite one.
bool Usable(TDateTime begin, double length) {
    return begin >= kFirstUsableDay && length >= 0 && length <= kLongestSession &&
           begin + length < kLastUsableDay;
}

}  // namespace

DayRange DaysWithSessions(std::span<const ProjectSessions> projects) {
    double first = kLastUsableDay, last = -1;
    const auto take = [&](TDateTime begin, double length) {
        if (!Usable(begin, length)) return;
        first = begin < first ? begin : first;
        // An hour of margin for a day on which the clock went back.
        const double end = length > 0 ? begin + length + kOneHour : begin;
        last = end > last ? end : last;
    };
    for (const ProjectSessions& p : projects) {
        const TSession* s = p.Sessions.data();
        const std::size_t count = p.Sessions.size();
        for (std::size_t i = 0; i < count; ++i) {
            // The running session with its length up to now, not the list's.
            take(s[i].SessionBegin, static_cast<std::ptrdiff_t>(i) == p.RunningIndex
                                        ? p.RunningLength
                                        : s[i].SessionLength);
        }
    }
    if (last < first) return {};
    return {static_cast<int>(first), static_cast<int>(std::min(last, kLastUsableDay - 1))};
}

namespace {

// The days from the first usable session of each list to the end of its last: the
// days with sessions when the lists are in order of begin, as the program keeps them.
// The pass over the sessions tells whether any lies outside it.
DayRange ProvisionalDays(std::span<const ProjectSessions> projects) {
    double first = kLastUsableDay, last = -1;
    const auto usable = Usable;
    for (const ProjectSessions& p : projects) {
        const TSession* s = p.Sessions.data();
        const std::size_t count = p.Sessions.size();
        const auto lengthAt = [&](std::size_t i) {
            return static_cast<std::ptrdiff_t>(i) == p.RunningIndex ? p.RunningLength
                                                                    : s[i].SessionLength;
        };
        for (std::size_t i = 0; i < count; ++i) {
            if (!usable(s[i].SessionBegin, lengthAt(i))) continue;
            first = std::min(first, s[i].SessionBegin);
            break;
        }
        for (std::size_t i = count; i-- > 0;) {
            const double length = lengthAt(i);
            if (!usable(s[i].SessionBegin, length)) continue;
            last = std::max(last,
                            length > 0 ? s[i].SessionBegin + length + kOneHour : s[i].SessionBegin);
            break;
        }
    }
    if (last < first) return {};
    return {static_cast<int>(first), static_cast<int>(std::min(last, kLastUsableDay - 1))};
}

// Adds the sessions' time to the days of the range.
class DayAccumulator {
public:
    // trackOutside: tell whether some session reaches outside the range as the days
    // with sessions are counted (a begin before it, or an end, with an hour of margin,
    // after it).
    DayAccumulator(const DayRange& range, const LocalTimeline& timeline, bool trackOutside)
        : range_(range),
          timeline_(timeline),
          regular_(static_cast<std::size_t>(range.DayCount())),
          trackOutside_(trackOutside) {
        for (int d = range.FirstDay; d <= range.LastDay; ++d) {
            regular_[static_cast<std::size_t>(d - range.FirstDay)] = timeline.IsRegularDay(d);
        }
        // The quick way never looks at the margin; on the last day it must.
        if (trackOutside && !regular_.empty()) regular_.back() = false;
        if (!range.Empty()) {
            utcFirst_ = timeline.ToUtc(range.FirstDay);
            utcEnd_ = timeline.ToUtc(range.LastDay + 1.0);
        }
    }

    // The index of the day a session lies on wholly, when that day is in the range and
    // the clock does not jump on it: then its length counts on that day as it is.
    // Otherwise the range's day count.
    std::size_t SameDayIndex(TDateTime begin, double length) const {
        const int day = static_cast<int>(begin);  // begin >= 0: truncation is floor
        const std::size_t index =
            static_cast<std::size_t>(static_cast<unsigned>(day - range_.FirstDay));
        if (index < regular_.size() && length > 0 && regular_[index] &&
            begin + length <= day + 1.0) {
            return index;
        }
        return regular_.size();
    }

    // Adds one session to days (the range's day totals of its project). True when
    // some part of it lies in the range.
    bool Add(TDateTime begin, double length, double* days) const {
        if (trackOutside_ &&
            (begin < range_.FirstDay ||
             (length > 0 ? begin + length + kOneHour : begin) >= range_.LastDay + 1.0)) {
            outside_ = true;
        }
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
        // Across midnights between days without a jump: wall-clock arithmetic still.
        const double end = begin + length;
        // Compared as doubles first: a damaged length may lie beyond any int.
        if (index < regular_.size() && end < range_.LastDay + 1.0 && end < day + 8.0) {
            const int lastDay = static_cast<int>(end);
            bool regular = true;
            for (int d = day; d <= lastDay && regular; ++d) {
                regular = regular_[static_cast<std::size_t>(d - range_.FirstDay)];
            }
            if (regular) {
                double from = begin;
                for (int d = day; d <= lastDay; ++d) {
                    const double until = std::min(end, d + 1.0);
                    days[d - range_.FirstDay] += until - from;
                    from = until;
                }
                return true;
            }
        }
        return AddAcrossDays(begin, length, days);
    }

    bool SawOutside() const { return outside_; }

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

        int day = std::clamp(static_cast<int>(std::floor(timeline_.ToLocal(from))), range_.FirstDay,
                             range_.LastDay);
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
    bool trackOutside_;
    mutable bool outside_ = false;
};

}  // namespace

Report BuildReport(std::span<const ProjectSessions> projects, const ReportRequest& request,
                   const UtcOffsetFunction& offsetAt) {
    Report report;
    report.By = request.By;
    // Without a range, the days from the first session to the last; the lists are
    // almost always in order, so those are found at their ends, and the pass checks it.
    const bool provisional = !request.Range;
    report.Range = request.Range ? *request.Range : ProvisionalDays(projects);
    const DayRange range = report.Range;
    const std::size_t dayCount = static_cast<std::size_t>(range.DayCount());
    const LocalTimeline timeline(range.Empty() ? 0 : range.FirstDay,
                                 range.Empty() ? 0 : range.LastDay, offsetAt);
    const DayAccumulator accumulator(range, timeline, provisional);

    std::vector<std::vector<double>> dayTotals(projects.size());
    for (std::size_t p = 0; p < projects.size(); ++p) {
        const ProjectSessions& project = projects[p];
        report.Projects.push_back(project.Name);
        // One slot more: where the sums of "no day yet" go.
        dayTotals[p].assign(dayCount + 1, 0.0);
        double* days = dayTotals[p].data();

        const auto list = [&](std::size_t index, TDateTime begin, double length) {
            ReportSession entry;
            if (project.Notes) entry.Note = project.Notes->Note(static_cast<int>(index));
            entry.Project = static_cast<int>(p);
            entry.Begin = begin;
            entry.Length = length;
            entry.UtcBegin = timeline.ToUtc(begin);
            entry.UtcEnd = entry.UtcBegin + std::max(length, 0.0);
            entry.End = length > 0 ? timeline.ToLocal(entry.UtcEnd) : begin;
            report.Sessions.push_back(entry);
        };

        // The day being filled holds its sum in two chains of additions, taken in
        // turn, so that the many sessions of one day do not each wait for the last.
        std::size_t current = dayCount;
        double sumA = 0, sumB = 0;
        const TSession* sessions = project.Sessions.data();
        const std::size_t count = project.Sessions.size();
        for (std::size_t i = 0; i < count; ++i) {
            const TDateTime begin = sessions[i].SessionBegin;
            const double length = static_cast<std::ptrdiff_t>(i) == project.RunningIndex
                                      ? project.RunningLength
                                      : sessions[i].SessionLength;
            if (!Usable(begin, length)) {
                ++report.LeftOut;
                continue;
            }
            const std::size_t index = accumulator.SameDayIndex(begin, length);
            if (index < dayCount && !request.WithSessions) {
                // The sessions that follow on the same day, four at a time and without a
                // branch per test; from the first four that do not all fit, one by one.
                const double dayStart = static_cast<int>(begin), dayEnd = dayStart + 1;
                // Up to the running session, whose length is not the list's.
                const std::size_t stop =
                    project.RunningIndex > static_cast<std::ptrdiff_t>(i)
                        ? std::min(count, static_cast<std::size_t>(project.RunningIndex))
                        : count;
                double runA = length, runB = 0, runC = 0, runD = 0;
                std::size_t j = i + 1;
                const auto fits = [&](std::size_t k) {
                    const double b = sessions[k].SessionBegin, l = sessions[k].SessionLength;
                    return (b >= dayStart) & (b + l <= dayEnd) & (l > 0);
                };
                for (; j + 3 < stop; j += 4) {
                    if (!(fits(j) & fits(j + 1) & fits(j + 2) & fits(j + 3))) break;
                    runA += sessions[j].SessionLength;
                    runB += sessions[j + 1].SessionLength;
                    runC += sessions[j + 2].SessionLength;
                    runD += sessions[j + 3].SessionLength;
                }
                runA += runC;
                runB += runD;
                if (index != current) {
                    days[current] += sumA + sumB;
                    current = index;
                    sumA = sumB = 0;
                }
                sumA += runA;
                sumB += runB;
                i = j - 1;
                continue;
            }
            if (index < dayCount) {
                if (index != current) {
                    days[current] += sumA + sumB;
                    current = index;
                    sumA = sumB = 0;
                }
                if (i & 1) {
                    sumB += length;
                } else {
                    sumA += length;
                }
                if (request.WithSessions) list(i, begin, length);
            } else if (accumulator.Add(begin, length, days) && request.WithSessions) {
                list(i, begin, length);
            }
        }
        days[current] += sumA + sumB;
        dayTotals[p].pop_back();
    }

    if (provisional && accumulator.SawOutside()) {
        // A list out of order: count again over the days that all its sessions touch.
        ReportRequest exact = request;
        exact.Range = DaysWithSessions(projects);
        return BuildReport(projects, exact, offsetAt);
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
            for (int k = d; k <= last; ++k)
                sum += dayTotals[p][static_cast<std::size_t>(k - range.FirstDay)];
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
