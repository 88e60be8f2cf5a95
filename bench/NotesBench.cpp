// Opening a 100,000-session project with a note on every tenth session, beside the
// same project without notes, in the same run: the open itself (the notes wait
// until first asked for) and the open with its notes read.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/NotesFile.h"
#include "core/ProjectFile.h"
#include "core/SessionList.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

constexpr int kSessions = 100'000;

test::TempDir& Dir() {
    static test::TempDir dir;
    return dir;
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen(Dir().File(name).c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        throw std::runtime_error("cannot write " + name);
}

// Both projects, written once: the same records, notes beside one of them.
void MakeProjects() {
    static const bool made = [] {
        std::vector<TSession> sessions(kSessions);
        std::vector<NoteRecord> notes;
        for (int i = 0; i < kSessions; ++i) {
            sessions[static_cast<std::size_t>(i)] = {40000 + i * 0.01, 0.001 * (i % 97)};
            if (i % 10 == 0)
                notes.push_back({std::bit_cast<std::uint64_t>(sessions[i].SessionBegin), 0,
                                 "Session " + std::to_string(i) +
                                     ": fixed the login form, reviewed the report"});
        }
        const std::string records = EncodeSessions(sessions);
        WriteFile("Plain.velp", records);
        WriteFile("Noted.velp", records);
        WriteFile("Noted.velnotes", EncodeNotes(notes));
        return true;
    }();
    (void)made;
}

// Arg 0: the project without notes; 1: with a note on every tenth session.
void BM_OpenProject(benchmark::State& state) {
    MakeProjects();
    const std::string name = state.range(0) ? "Noted" : "Plain";
    test::FakeClock clock;
    SessionList list(DefaultFileSystem(), clock, Dir().Path());
    for (auto _ : state) {
        list.LoadProject(name);
        benchmark::DoNotOptimize(list.Sessions().data());
    }
    if (list.SessionCount() != kSessions) state.SkipWithError("wrong count");
    if (list.Notes().Count() != (state.range(0) ? kSessions / 10u : 0u))
        state.SkipWithError("wrong notes");
}

// The same with the notes read at once, as the window does just after the open.
void BM_OpenProjectAndReadNotes(benchmark::State& state) {
    MakeProjects();
    const std::string name = state.range(0) ? "Noted" : "Plain";
    test::FakeClock clock;
    SessionList list(DefaultFileSystem(), clock, Dir().Path());
    for (auto _ : state) {
        list.LoadProject(name);
        list.ReadNotes();
        benchmark::DoNotOptimize(list.Notes().Entries().data());
    }
    if (list.Notes().Count() != (state.range(0) ? kSessions / 10u : 0u))
        state.SkipWithError("wrong notes");
}

BENCHMARK(BM_OpenProject)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenProjectAndReadNotes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vel
