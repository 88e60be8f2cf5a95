// A report over 1,000,000 sessions beside reading their 16 MB in the same run: the
// plain read, the report over the list in memory, and the whole of what veltrum-report
// does (read without a lock, then report), per day, ISO week and month.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ProjectFile.h"
#include "platform/FileSystem.h"
#include "report/ProjectFolder.h"
#include "report/Report.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

constexpr int kSessions = 1'000'000;

test::TempDir& Dir() {
    static test::TempDir dir;
    return dir;
}

// Ten years from 2017 of a busy shared account: about 270 sessions a day, begins in
// order, 1 to 40 minutes each, some running over midnight, in a zone with
// daylight-saving time.
const std::vector<TSession>& Sessions() {
    static const std::vector<TSession> sessions = [] {
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
        std::mt19937 random(7);
        std::uniform_real_distribution<double> minutes(1, 40);
        std::vector<TSession> s(kSessions);
        const double first = 42736;  // 2017-01-01
        const double step = 3652.0 / kSessions;
        for (int i = 0; i < kSessions; ++i) {
            s[static_cast<std::size_t>(i)] = {first + i * step, minutes(random) / 1440};
        }
        const std::string bytes = EncodeSessions(s);
        std::FILE* f = std::fopen(Dir().File("Busy.velp").c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
            std::fclose(f) != 0) {
            throw std::runtime_error("cannot write the benchmark project");
        }
        return s;
    }();
    return sessions;
}

// What a report must at least do: read the bytes.
void BM_ReadBytes(benchmark::State& state) {
    Sessions();
    std::vector<char> buffer(static_cast<std::size_t>(kSessions) * 16);
    for (auto _ : state) {
        std::FILE* f = std::fopen(Dir().File("Busy.velp").c_str(), "rb");
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
        std::fclose(f);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_ReportInMemory(benchmark::State& state) {
    const ProjectSessions project{"Busy", Sessions()};
    ReportRequest request;
    request.By = static_cast<Grouping>(state.range(0));
    for (auto _ : state) {
        const Report r = BuildReport(std::span(&project, 1), request);
        benchmark::DoNotOptimize(r.Total);
    }
}
BENCHMARK(BM_ReportInMemory)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Read without a lock, then the report: what veltrum-report does for one project.
void BM_ReadAndReport(benchmark::State& state) {
    Sessions();
    NativeFileSystem fs;
    ReportRequest request;
    request.By = static_cast<Grouping>(state.range(0));
    for (auto _ : state) {
        const LoadedProject loaded = LoadProjectForReport(fs, Dir().Path(), "Busy");
        const ProjectSessions project{loaded.Name, loaded.Sessions};
        const Report r = BuildReport(std::span(&project, 1), request);
        benchmark::DoNotOptimize(r.Total);
    }
}
BENCHMARK(BM_ReadAndReport)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vel

namespace vel {
namespace {
// The part that does not grow with the sessions: the zone's jumps and the groups of ten years.
void BM_ReportFixedCost(benchmark::State& state) {
    Sessions();
    const std::vector<TSession> two{{42736, 0.01}, {42736 + 3651.5, 0.01}};
    const ProjectSessions project{"Two", two};
    ReportRequest request;
    for (auto _ : state) {
        const Report r = BuildReport(std::span(&project, 1), request);
        benchmark::DoNotOptimize(r.Total);
    }
}
BENCHMARK(BM_ReportFixedCost)->Unit(benchmark::kMillisecond);
}  // namespace
}  // namespace vel

namespace vel {
namespace {
// The least any pass over the list costs: adding its lengths.
void BM_SumOfLengths(benchmark::State& state) {
    const std::vector<TSession>& s = Sessions();
    for (auto _ : state) {
        double sum = 0;
        for (const TSession& x : s) sum += x.SessionLength;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SumOfLengths)->Unit(benchmark::kMillisecond);
}  // namespace
}  // namespace vel
