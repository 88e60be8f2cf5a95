// What watching for time away adds to a counting tick: the session counter's tick
// alone, and with the away watch after it, for a user at work (the idle time is
// asked only when an absence could have passed the threshold) and for one away
// (asked at every tick).
#include <benchmark/benchmark.h>

#include <optional>

#include "core/AwayWatch.h"
#include "core/SessionCounter.h"
#include "core/SessionList.h"
#include "platform/FileSystem.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

namespace {

class NoTimer final : public vel::TickTimer {
public:
    void SetTicking(bool) override {}
};

class CountingIdle final : public vel::IdleSource {
public:
    double Seconds = 0;
    std::optional<double> IdleSeconds() override { return Seconds; }
};

struct Counting {
    vel::test::TempDir dir;
    vel::test::FakeClock clock;
    NoTimer timer;
    CountingIdle idle;
    vel::SessionList list{vel::DefaultFileSystem(), clock, dir.Path()};
    vel::SessionCounter session{list, clock, timer};
    vel::AwayWatch watch{session, clock, &idle};

    Counting() {
        dir.Write("Work.velp", "");
        list.LoadProject("Work");
        session.Begin();
    }
    // A second passes; ticks come far apart in time so no autosave is measured:
    // each save is stamped, and the fake clock moves by under a minute in all.
    void Step(double seconds) {
        clock.AdvanceSeconds(seconds);
        session.Tick();
    }
};

void BM_TickAlone(benchmark::State& state) {
    Counting c;
    for (auto _ : state) c.Step(1e-6);
}
BENCHMARK(BM_TickAlone);

void BM_TickWithAwayWatch_AtWork(benchmark::State& state) {
    Counting c;
    for (auto _ : state) {
        c.Step(1e-6);
        benchmark::DoNotOptimize(c.watch.Tick());
    }
    state.counters["idle_queries"] = c.watch.Detector().IdleQueries();
}
BENCHMARK(BM_TickWithAwayWatch_AtWork);

void BM_TickWithAwayWatch_Away(benchmark::State& state) {
    Counting c;
    c.watch.SetOptions(true, 1);
    c.idle.Seconds = 1e9;  // nobody there since long before
    c.Step(61);
    c.watch.Tick();
    for (auto _ : state) {
        c.Step(1e-6);
        benchmark::DoNotOptimize(c.watch.Tick());
    }
    state.counters["idle_queries"] = c.watch.Detector().IdleQueries();
}
BENCHMARK(BM_TickWithAwayWatch_Away);

}  // namespace
