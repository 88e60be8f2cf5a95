// What a flood of hostile clients costs a good request: the round trip of "status"
// through the command channel alone, and while threads keep sending junk,
// connecting and going at once, or holding connections open without a word until
// the time limit drops them. The server runs the event loop of a thread of its own,
// as the running copy's runs in its main thread. "answered" is the share of good
// requests that got their reply; the rest were dropped (the server holds a few
// clients at once).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "control/CommandServer.h"
#include "platform/CommandChannel.h"
#include "tests/support/CommandClient.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

enum Flood { kNone, kJunk, kConnectAndGo, kSilent };

void FloodClient(Flood flood, const std::string& dir) {
    switch (flood) {
        case kJunk:
            test::ExchangeRaw(dir, "junk\n");
            break;
        case kConnectAndGo: {
            test::RawCommandClient client(dir);
            break;
        }
        case kSilent: {
            test::RawCommandClient client(dir);
            client.ReadToEnd(10000);  // until the time limit drops it
            break;
        }
        case kNone:
            break;
    }
}

void BM_StatusDuringFlood(benchmark::State& state, Flood flood, int threads) {
    test::TempDir dir;
    QThread loop;
    auto* server = new CommandServer(
        [](const CommandRequest&) {
            return CommandReply{ReplyKind::Done, "{}"};
        },
        nullptr, dir.Path());
    if (!server->Listening()) {
        state.SkipWithError("the channel does not listen");
        delete server;
        return;
    }
    server->moveToThread(&loop);
    QObject::connect(&loop, &QThread::finished, server, &QObject::deleteLater);
    loop.start();

    std::atomic<bool> stop{false};
    std::vector<std::thread> flooders;
    for (int i = 0; i < threads; ++i) {
        flooders.emplace_back([&] {
            while (!stop) FloodClient(flood, dir.Path());
        });
    }
    long answered = 0;
    long asked = 0;
    for (auto _ : state) {
        std::string reply;
        if (SendCommandLine("status\n", reply, 5000, dir.Path()) == SendOutcome::Replied)
            ++answered;
        ++asked;
    }
    stop = true;
    for (std::thread& t : flooders) t.join();
    loop.quit();
    loop.wait();
    state.counters["answered"] = asked ? static_cast<double>(answered) / asked : 0;
}

BENCHMARK_CAPTURE(BM_StatusDuringFlood, alone, kNone, 0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StatusDuringFlood, junk_8_threads, kJunk, 8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StatusDuringFlood, connect_and_go_8_threads, kConnectAndGo, 8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StatusDuringFlood, silent_8_threads, kSilent, 8)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StatusDuringFlood, silent_32_threads, kSilent, 32)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace vel

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
