// Reading every project of a folder for a report, where the files end in ".VELP": from
// one listing of the folder, beside resolving each name on its own (a listing per
// project), which is what the report did before.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ProjectFile.h"
#include "platform/FileSystem.h"
#include "report/ProjectFolder.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// A folder of count projects of three sessions each, made once per count.
const test::TempDir& FolderOf(int count) {
    static std::map<int, std::unique_ptr<test::TempDir>> folders;
    std::unique_ptr<test::TempDir>& dir = folders[count];
    if (!dir) {
        dir = std::make_unique<test::TempDir>();
        const std::string bytes = EncodeSessions(
            std::vector<TSession>{{46000.4, 0.01}, {46001.4, 0.02}, {46002.4, 0.03}});
        for (int i = 0; i < count; ++i) {
            const std::string path = dir->File("Project " + std::to_string(i) + ".VELP");
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
                std::fclose(f) != 0) {
                throw std::runtime_error("cannot write " + path);
            }
        }
    }
    return *dir;
}

void BM_LoadAllFromOneListing(benchmark::State& state) {
    const test::TempDir& dir = FolderOf(static_cast<int>(state.range(0)));
    NativeFileSystem fs;
    for (auto _ : state) {
        std::size_t sessions = 0;
        for (const ListedProject& p : ListReportableProjects(fs, dir.Path())) {
            sessions += LoadProjectForReport(p).Sessions.size();
        }
        benchmark::DoNotOptimize(sessions);
    }
}
BENCHMARK(BM_LoadAllFromOneListing)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LoadAllResolvingEachName(benchmark::State& state) {
    const test::TempDir& dir = FolderOf(static_cast<int>(state.range(0)));
    NativeFileSystem fs;
    for (auto _ : state) {
        std::size_t sessions = 0;
        for (const std::string& name : ReportableProjects(fs, dir.Path())) {
            sessions += LoadProjectForReport(fs, dir.Path(), name).Sessions.size();
        }
        benchmark::DoNotOptimize(sessions);
    }
}
// At 5,000 one pass takes tens of seconds: 500 shows the growth.
BENCHMARK(BM_LoadAllResolvingEachName)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vel
