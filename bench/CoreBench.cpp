// The core's costs beside plain stdio doing the same I/O in the same run:
// loading and saving a 1,000,000-session project, inserting into a long list,
// one tick at a short and a long list, and a tick's autosave of 1,000,000 and
// 10,000,000 sessions (to the end of its sync, and the tick alone) beside 16 bytes
// written and synced.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ProjectFile.h"
#include "core/SessionCounter.h"
#include "core/SessionList.h"
#include "core/WriteQueue.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

constexpr int kBigProject = 1'000'000;

// One folder for the whole run, removed at exit.
test::TempDir& Dir() {
    static test::TempDir dir;
    return dir;
}

// Begins rise by 0.01 day (14.4 minutes), so the list is already in order of begin. Lengths cycle
// through 97 values, 0 to 0.096 day: session 96 gets 0.096 and session 97 gets 0 again. Many
// therefore run past the next begin.
std::vector<TSession> MakeSessions(int count) {
    std::vector<TSession> sessions(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        sessions[static_cast<std::size_t>(i)] = {40000 + i * 0.01, 0.001 * (i % 97)};
    }
    return sessions;
}

// The 16 MB project file, written once.
const std::string& BigBytes() {
    // The static's initialiser runs on the first call only, so whichever benchmark comes first
    // pays for the encoding and the write. If it throws, the static stays unset and the next call
    // tries again.
    static const std::string bytes = [] {
        std::string b = EncodeSessions(MakeSessions(kBigProject));
        std::FILE* f = std::fopen(Dir().File("Big.velp").c_str(), "wb");
        if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) {
            throw std::runtime_error("cannot write the benchmark project");
        }
        return b;
    }();
    return bytes;
}

// Takes the place of the window, so that a measured tick holds the core's work and no drawing.
class QuietView final : public TimeRecordsView {
public:
    void UpdateInfo() override {}
    void UpdateButtons() override {}
    void FillSessionGrid() override {}
    void ShowTickedSession(int index) override { benchmark::DoNotOptimize(index); }
};

// Starts no real timer: the ticks come from the benchmark's own loop.
class IdleTimer final : public TickTimer {
public:
    void SetTicking(bool) override {}
};

// The writer thread, noting when its last job ended: a save behind is timed to the end
// of its sync, without the wake-up back to a waiting thread that the program never has.
class TimedWriter final : public WriteQueue {
public:
    void Post(std::function<void()> job) override {
        writer_.Post([this, job = std::move(job)] {
            job();
            done_ = std::chrono::steady_clock::now();
        });
    }
    void Wait() override { writer_.Wait(); }
    bool Failed() const override { return writer_.Failed(); }
    // After Wait: when the last job ended.
    std::chrono::steady_clock::time_point Done() const { return done_; }

private:
    WriterThread writer_;
    std::chrono::steady_clock::time_point done_;  // written by the writer, read after Wait
};

void BM_LoadProject(benchmark::State& state) {
    // Called for its side effect: the file has to exist before the list loads it, and writing it
    // must stay outside the timed loop.
    BigBytes();
    test::FakeClock clock;
    SessionList list(DefaultFileSystem(), clock, Dir().Path());
    for (auto _ : state) {
        list.LoadProject("Big");
        benchmark::DoNotOptimize(list.Sessions().data());
    }
    // Looked at once after the loop, so it vouches for the last load without adding to the timing.
    if (list.SessionCount() != kBigProject) state.SkipWithError("wrong count");
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(BigBytes().size()));
}

void BM_PlainRead(benchmark::State& state) {
    const std::size_t size = BigBytes().size();
    const std::string path = Dir().File("Big.velp");
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const long length = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        // Allocated inside the loop because a load needs memory for its sessions too. A plain new
        // char[] leaves the bytes unset; std::make_unique would first zero all 16 MB and make the
        // yardstick slower.
        std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(length)]);
        const std::size_t got = std::fread(buffer.get(), 1, static_cast<std::size_t>(length), f);
        std::fclose(f);
        benchmark::DoNotOptimize(buffer.get());
        if (got != size) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(size));
}

void BM_SaveProject(benchmark::State& state) {
    BigBytes();
    test::FakeClock clock;
    SessionList list(DefaultFileSystem(), clock, Dir().Path());
    // Loaded once, before timing: the loop then saves the same million sessions over and over.
    list.LoadProject("Big");
    for (auto _ : state) list.SaveProject();
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(BigBytes().size()));
}

// fwrite + fclose: what the page cache takes, nothing waits for the disk.
void BM_PlainWrite(benchmark::State& state) {
    const std::string& bytes = BigBytes();
    const std::string path = Dir().File("plain.bin");
    for (auto _ : state) {
        // Mode "wb" empties the file at each opening, so every round writes the same length and
        // the file does not grow.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const std::size_t put = std::fwrite(bytes.data(), 1, bytes.size(), f);
        // fclose hands over what stdio still buffers, so its result counts as part of the write.
        // It stands first in the condition so that the file is closed after a short write as well.
        if (std::fclose(f) != 0 || put != bytes.size()) state.SkipWithError("short write");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes.size()));
}

// The same, ending with fsync: the disk has it when the call returns, as after our save.
void BM_PlainWriteSynced(benchmark::State& state) {
    const std::string& bytes = BigBytes();
    const std::string path = Dir().File("synced.bin");
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const std::size_t put = std::fwrite(bytes.data(), 1, bytes.size(), f);
        // The order matters: fsync knows nothing of stdio's buffer, so fflush must pass those
        // bytes to the kernel first. If that fails, fsync is not tried.
        const bool synced = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
        if (std::fclose(f) != 0 || put != bytes.size() || !synced) {
            state.SkipWithError("short write");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bytes.size()));
}

// Inserting at the front, the middle and the end of a 100,000-session list.
void BM_InsertSession(benchmark::State& state) {
    const std::vector<TSession> sessions = MakeSessions(100'000);
    std::FILE* f = std::fopen(Dir().File("Insert.velp").c_str(), "wb");
    const std::string bytes = EncodeSessions(sessions);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    test::FakeClock clock;
    SessionList list(DefaultFileSystem(), clock, Dir().Path());
    list.LoadProject("Insert");
    // The argument is a percentage of the span between the first and last begin. With 100,000
    // sessions the begins run from 40000 to 40999.99, so 50 gives 40499.995, halfway between
    // sessions 49,999 and 50,000. 0 and 100 give a begin equal to the first or last one.
    const double where = static_cast<double>(state.range(0)) / 100;
    const TSession session{sessions.front().SessionBegin + where * (sessions.back().SessionBegin -
                                                                    sessions.front().SessionBegin),
                           0};
    for (auto _ : state) {
        const int index = list.InsertSession(session);
        state.PauseTiming();
        // Takes the new session out again, untimed, so that each insertion meets a list of 100,000
        // and not one that grows with the iterations.
        list.DeleteSession(index);
        state.ResumeTiming();
    }
}

// One tick of a running session in a list of range(0) sessions. The clock stands
// still, so no autosave comes.
void BM_Tick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<TSession> sessions = MakeSessions(count);
    // The count is part of the name, so the short and the long list each have their own file in
    // the shared folder.
    const std::string name = "Tick" + std::to_string(count);
    std::FILE* f = std::fopen(Dir().File(name + ".velp").c_str(), "wb");
    const std::string bytes = EncodeSessions(sessions);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    // 0.001 day (86.4 seconds) after the middle session's begin and before the next one's: with
    // 100 sessions the clock reads 40000.501, between 40000.50 and 40000.51. The session begun
    // below thus has half the list's begins after it.
    test::FakeClock clock(sessions[static_cast<std::size_t>(count / 2)].SessionBegin + 0.001);
    SessionList list(DefaultFileSystem(), clock, Dir().Path());
    IdleTimer timer;
    QuietView view;
    SessionCounter counter(list, clock, timer);
    list.SetView(&view);
    counter.SetView(&view);
    list.LoadProject(name);
    counter.Begin();
    for (auto _ : state) counter.Tick();
    // Reads the length of the counted session after the loop, so that the ticks have a result that
    // is used.
    benchmark::DoNotOptimize(list.Sessions()[counter.CurrentIndex()].SessionLength);
}

// A tick's autosave of a running session in a project of range(0) sessions: every
// tick comes a minute and a second after the last save, so each one saves. With
// range(1) 0 each is timed from the tick to the end of its sync on the writer thread,
// its cost beside the floors below; with 1 the tick alone, while its write goes on
// behind: how long the GUI thread stands still for an autosave. Each write is waited
// for, untimed, before the next tick.
void BM_Autosave(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool tickAlone = state.range(1) != 0;
    const std::string name = "Autosave" + std::to_string(count);
    {
        const std::vector<TSession> sessions = MakeSessions(count);
        const std::string bytes = EncodeSessions(sessions);
        std::FILE* f = std::fopen(Dir().File(name + ".velp").c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
            std::fclose(f) != 0) {
            state.SkipWithError("cannot write the project");
            return;
        }
    }
    // The session begins after every other: Begin puts it last, the file's far end.
    test::FakeClock clock(40000 + count * 0.01 + 1);
    SessionList list(DefaultFileSystem(), clock, Dir().Path());
    TimedWriter writer;
    list.SetWriteQueue(writer);
    IdleTimer timer;
    SessionCounter counter(list, clock, timer);
    list.LoadProject(name);
    counter.Begin();
    const SteadyTime before = list.LastSaveSteady();
    std::chrono::steady_clock::duration longest{0};
    for (auto _ : state) {
        clock.AdvanceSeconds(61);
        const auto start = std::chrono::steady_clock::now();
        counter.Tick();
        const auto ticked = std::chrono::steady_clock::now();
        list.FinishBackgroundSave();
        const auto took = (tickAlone ? ticked : writer.Done()) - start;
        longest = std::max(longest, took);
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    if (list.LastSaveSteady() == before) state.SkipWithError("no tick saved");
    state.counters["longest_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    list.Clear();
    std::remove(Dir().File(name + ".velp").c_str());
}

// The floor of such a save: 16 bytes written over an existing file and synced
// (open, pwrite, fdatasync, close).
void BM_Write16Synced(benchmark::State& state) {
    const std::string path = Dir().File("sixteen.bin");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite("0123456789abcdef", 1, 16, f) != 16 || std::fclose(f) != 0) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    char bytes[16] = "fedcba987654321";
    std::chrono::steady_clock::duration longest{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ++bytes[0];
        const bool ok =
            fd >= 0 && ::pwrite(fd, bytes, sizeof bytes, 0) == sizeof bytes && ::fdatasync(fd) == 0;
        if (fd < 0 || ::close(fd) != 0 || !ok) state.SkipWithError("short write");
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
    }
    state.counters["longest_ms"] = std::chrono::duration<double, std::milli>(longest).count();
}

// The floor of a save behind: the same 16 bytes written and synced on a writer thread,
// timed from the hand-over to the end of the sync, so the writer's wake-up is in it.
void BM_Write16SyncedBehind(benchmark::State& state) {
    const std::string path = Dir().File("sixteen-behind.bin");
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite("0123456789abcdef", 1, 16, f) != 16 || std::fclose(f) != 0) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    TimedWriter writer;
    char bytes[16] = "fedcba987654321";
    bool ok = true;
    for (auto _ : state) {
        ++bytes[0];
        const auto start = std::chrono::steady_clock::now();
        writer.Post([&] {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
            ok = fd >= 0 && ::pwrite(fd, bytes, sizeof bytes, 0) == sizeof bytes &&
                 ::fdatasync(fd) == 0 && ::close(fd) == 0 && ok;
        });
        writer.Wait();
        state.SetIterationTime(std::chrono::duration<double>(writer.Done() - start).count());
    }
    if (!ok) state.SkipWithError("short write");
}

BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteSynced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSession)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick)->Arg(100)->Arg(100'000);
BENCHMARK(BM_Autosave)
    ->ArgNames({"sessions", "tick_alone"})
    ->ArgsProduct({{1'000'000, 10'000'000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write16Synced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Write16SyncedBehind)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vel
