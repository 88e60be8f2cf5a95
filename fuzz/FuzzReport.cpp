// Any bytes as a project file, with a range, a grouping and a zone taken from the
// first bytes: the report neither crashes nor loses time. Its groups cover the range
// in order, their totals add up to the report's, without a range it equals the report
// over the days its sessions touch, and every export is well formed: CSV records end
// in CRLF, calendar lines are at most 75 octets and never cut a UTF-8 sequence.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/ProjectFile.h"
#include "report/Export.h"
#include "report/Report.h"

namespace {

using namespace vel;

#define REQUIRE(condition)              \
    do {                                \
        if (!(condition)) std::abort(); \
    } while (0)

// Central European rules as a table, so the run needs no zone file: the offset
// changes twice a year between 1990 and 2040.
int CentralEurope(std::int64_t t) {
    const std::int64_t year = 31556952;  // mean Gregorian year in seconds
    const std::int64_t y = t / year;
    if (y < 20 || y > 70) return 3600;
    const std::int64_t into = t - y * year;
    return into > 86 * 86400 && into < 298 * 86400 ? 7200 : 3600;
}

bool Close(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * (1 + std::fabs(a) + std::fabs(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const int firstDay = 46000 + static_cast<std::int8_t>(data[0]) * 4;
    const int dayCount = data[1] % 64;  // 0: no day at all
    const Grouping by = static_cast<Grouping>(data[2] % 3);
    const bool withRange = data[3] & 1;
    const bool withSessions = data[3] & 2;
    const bool zoned = data[3] & 4;
    const int running = static_cast<int>(data[4]) - 1;
    const double runningLength = data[5] / 24.0;
    const auto sessions =
        DecodeSessions(std::string_view(reinterpret_cast<const char*>(data + 6), size - 6));

    // Begins thousands of years apart make every run slow and find nothing new.
    {
        const ProjectSessions all{"", sessions, running, runningLength};
        if (DaysWithSessions(std::span(&all, 1)).DayCount() > 4000) return 0;
    }
    const UtcOffsetFunction zone = zoned ? UtcOffsetFunction(CentralEurope)
                                         : UtcOffsetFunction([](std::int64_t) { return 0; });
    const ProjectSessions project{"Fuzz, \"name\";\\\n", sessions, running, runningLength};
    ReportRequest request;
    request.By = by;
    request.WithSessions = withSessions;
    if (withRange) request.Range = DayRange{firstDay, firstDay + dayCount - 1};
    const Report r = BuildReport(std::span(&project, 1), request, zone);

    REQUIRE(r.LeftOut >= 0 && static_cast<std::size_t>(r.LeftOut) <= sessions.size());
    double sum = 0;
    int next = r.Range.FirstDay;
    for (const ReportGroup& g : r.Groups) {
        REQUIRE(g.FirstDay == next && g.LastDay >= g.FirstDay);
        REQUIRE(GroupStart(g.FirstDay, by) == GroupStart(g.LastDay, by));
        next = g.LastDay + 1;
        sum += g.Total;
    }
    REQUIRE(r.Groups.empty() || next == r.Range.LastDay + 1);
    REQUIRE(Close(sum, r.Total) || !std::isfinite(r.Total));

    if (!withRange) {
        ReportRequest exact = request;
        exact.Range = DaysWithSessions(std::span(&project, 1));
        const Report e = BuildReport(std::span(&project, 1), exact, zone);
        REQUIRE(e.Range == r.Range && e.Groups.size() == r.Groups.size());
        for (std::size_t g = 0; g < e.Groups.size(); ++g) {
            REQUIRE(Close(e.Groups[g].Total, r.Groups[g].Total) ||
                    !std::isfinite(r.Groups[g].Total));
        }
    }

    const std::string csv = withSessions ? SessionsCsv(r) : TotalsCsv(r);
    REQUIRE(csv.size() >= 2 && csv.compare(csv.size() - 2, 2, "\r\n") == 0);
    const std::string ics = SessionsIcs(r, 46000.5);
    std::size_t start = 0;
    while (start < ics.size()) {
        const std::size_t end = ics.find("\r\n", start);
        REQUIRE(end != std::string::npos && end - start <= 75);
        if (end > start) REQUIRE((static_cast<unsigned char>(ics[start]) & 0xC0) != 0x80);
        start = end + 2;
    }
    (void)TotalsText(r);
    (void)SessionsText(r);
    return 0;
}
