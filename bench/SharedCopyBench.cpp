// A save with a shared folder set beside the same save without: the copy is written on
// a thread of its own after the local save, so the save itself should cost the same.
// Also the tick, which touches no file at all either way, and a tick's autosave, which
// writes the running length in place either way.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/ProjectFile.h"
#include "core/SessionCounter.h"
#include "core/SessionList.h"
#include "storage/MirroredFileSystem.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using namespace std::chrono_literals;

constexpr int kSessions = 1000;

class IdleTimer final : public TickTimer {
public:
    void SetTicking(bool) override {}
};

// A program folder with one project and, for range(0) == 1, a shared folder that the
// saves are copied to.
struct Folders {
    Folders(bool shared, std::chrono::milliseconds settle)
        : files(DefaultFileSystem(), local.Path()) {
        std::vector<TSession> sessions(kSessions);
        for (int i = 0; i < kSessions; ++i) sessions[i] = {40000 + i * 0.01, 0.001};
        local.Write("Work.velp", EncodeSessions(sessions));
        if (shared) {
            files.SetCopy(std::make_unique<SharedCopy>(
                DefaultFileSystem(), clock,
                SharedCopyConfig{local.Path(), share.Path(), "0123456789abcdef", "bench", "1.0",
                                 settle}));
            files.Copy()->WaitIdle(60s);
        }
    }
    test::TempDir local, share;
    test::FakeClock clock{40000 + kSessions * 0.01 + 1};
    MirroredFileSystem files;
};

// range(1) == 1: each save waits, untimed, for the copy of the one before, as saves a
// minute apart do (the copy then starts at once, so the wait stays short); 0: saves back
// to back, as the program's own copy waits for them to pause.
void BM_SaveProject(benchmark::State& state) {
    const bool apart = state.range(1) == 1;
    Folders folders(state.range(0) == 1, apart ? 0ms : SharedCopyConfig{}.Settle);
    SessionList list(folders.files, folders.clock, folders.local.Path());
    list.LoadProject("Work");
    for (auto _ : state) {
        if (apart && folders.files.Copy()) {
            state.PauseTiming();
            folders.files.Copy()->WaitIdle(60s);
            state.ResumeTiming();
        }
        list.SaveProject();
    }
    if (folders.files.Copy() && !folders.files.Copy()->WaitIdle(60s)) {
        state.SkipWithError("the copy did not catch up");
    }
    state.SetLabel(std::string(state.range(0) == 1 ? "shared folder set" : "no shared folder") +
                   (apart ? ", saves apart" : ", back to back"));
}

void BM_Tick(benchmark::State& state) {
    Folders folders(state.range(0) == 1, SharedCopyConfig{}.Settle);
    SessionList list(folders.files, folders.clock, folders.local.Path());
    IdleTimer timer;
    SessionCounter counter(list, folders.clock, timer);
    list.LoadProject("Work");
    counter.Begin();
    for (auto _ : state) {
        // A second a tick, never a minute since the last save: no autosave.
        folders.clock.AdvanceSeconds(1.0 / 1024);
        counter.Tick();
    }
    state.SetLabel(state.range(0) == 1 ? "shared folder set" : "no shared folder");
}

// A tick's autosave: each tick comes a minute and a second after the last save. range(1)
// as above. in_place is 1 when every save left the file where it was (the same inode).
void BM_Autosave(benchmark::State& state) {
    const bool apart = state.range(1) == 1;
    Folders folders(state.range(0) == 1, apart ? 0ms : SharedCopyConfig{}.Settle);
    SessionList list(folders.files, folders.clock, folders.local.Path());
    IdleTimer timer;
    SessionCounter counter(list, folders.clock, timer);
    list.LoadProject("Work");
    counter.Begin();
    const auto inode = [&] {
        struct stat st {};
        return ::stat(folders.local.File("Work.velp").c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    for (auto _ : state) {
        if (apart && folders.files.Copy()) {
            state.PauseTiming();
            folders.files.Copy()->WaitIdle(60s);
            state.ResumeTiming();
        }
        folders.clock.AdvanceSeconds(61);
        counter.Tick();
    }
    state.counters["in_place"] = before != 0 && inode() == before ? 1 : 0;
    if (folders.files.Copy() && !folders.files.Copy()->WaitIdle(60s)) {
        state.SkipWithError("the copy did not catch up");
    }
    state.SetLabel(std::string(state.range(0) == 1 ? "shared folder set" : "no shared folder") +
                   (apart ? ", saves apart" : ", back to back"));
}

BENCHMARK(BM_SaveProject)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Autosave)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace vel
