// The command channel served in the event loop, with hostile clients: one that sends
// nothing, junk, too much, half a line and goes, a flood; each is answered with an
// error or dropped, and a good request is still answered afterwards. The same cases
// run over the POSIX socket and the Windows named pipe. The clients run on threads
// of their own while the test's thread runs the loop.
#include "control/CommandServer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/CommandChannel.h"
#include "tests/support/CommandClient.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::ExchangeRaw;
using test::RawCommandClient;

// Short, so that the silent clients' cases end soon.
constexpr int kShortLimitMs = 100;
// Far longer than any wait of the tests: a client dropped before it went for going away.
constexpr int kLongLimitMs = 120000;

class CommandServerTest : public testing::Test {
protected:
    void Start(int timeLimitMs) {
        server_ =
            std::make_unique<CommandServer>([this](const CommandRequest& r) { return Answer(r); },
                                            nullptr, dir_.Path(), timeLimitMs);
        ASSERT_TRUE(server_->Listening());
    }

    // Runs the clients on threads while the loop serves them.
    void Serve(const std::vector<std::function<void()>>& clients) {
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (const auto& client : clients) {
            threads.emplace_back([&done, client] {
                client();
                ++done;
            });
        }
        const int all = static_cast<int>(clients.size());
        EXPECT_TRUE(QTest::qWaitFor([&] { return done == all; }, 60000));
        for (std::thread& thread : threads) thread.join();
    }

    std::string ServeOne(const std::string& bytes) {
        std::string got;
        Serve({[&] { got = ExchangeRaw(dir_.Path(), bytes); }});
        return got;
    }

    CommandReply Answer(const CommandRequest& request) {
        requests_.push_back(request);
        return {ReplyKind::Done, std::string("did ") + VerbName(request.Verb)};
    }

    test::TempDir dir_;
    std::vector<CommandRequest> requests_;
    std::unique_ptr<CommandServer> server_;
};

TEST_F(CommandServerTest, HostileClientsAreAnsweredWithAnErrorAndDropped) {
    Start(kShortLimitMs);
    const std::string nameAtTheLimit(kMaxRequestBytes - std::string("begin \n").size(), 'n');
    const struct {
        const char* Name;
        std::string Sent;
        std::string Answer;
    } cases[] = {
        {"silent", "", "error no request within the time limit\n"},
        {"half a line", "stat", "error no request within the time limit\n"},
        {"junk", "hello there\n", "error not a request\n"},
        {"binary", std::string("\0\x01\xFF\n", 4), "error not a request\n"},
        {"NUL inside a request", std::string("status\0\n", 8), "error not a request\n"},
        {"NUL bytes without end", std::string(kMaxRequestBytes + 1, '\0'),
         "error request too long\n"},
        {"junk at the limit", std::string(kMaxRequestBytes - 1, 'x') + "\n",
         "error not a request\n"},
        {"one byte over the limit", std::string(kMaxRequestBytes + 1, 'x'),
         "error request too long\n"},
        {"too long", std::string(4 * kMaxRequestBytes, 'x'), "error request too long\n"},
        {"long line", "begin " + std::string(kMaxRequestBytes, 'x') + "\n",
         "error request too long\n"},
        {"begin at the limit", "begin " + nameAtTheLimit + "\n", "ok did begin\n"},
        {"a note a byte over the limit", "note set " + std::string(kMaxNoteBytes + 1, 'x') + "\n",
         "error request too long\n"},
        {"a note with an escape it does not have", "note set a\\qb\n", "error not a request\n"},
        {"good", "status\n", "ok did status\n"},
        // The longest line there is, in as many reads as it takes.
        {"the longest note", "note set " + std::string(kMaxNoteBytes, 'x') + "\n", "ok did note\n"},
        {"good then more", "end\nquit\n", "ok did end\n"},
    };
    std::vector<std::string> got(std::size(cases));
    std::vector<std::function<void()>> clients;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        clients.push_back([&, i] { got[i] = ExchangeRaw(dir_.Path(), cases[i].Sent); });
    }
    Serve(clients);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got[i], cases[i].Answer) << cases[i].Name;
    // Only the good lines reached the handler, the second line of a client never.
    ASSERT_EQ(requests_.size(), 4u);
    EXPECT_EQ(server_->Waiting(), 0);
}

TEST_F(CommandServerTest, AClientThatGoesAwayIsDroppedWithoutWaitingForItsTimeLimit) {
    Start(kLongLimitMs);
    for (const std::string& sent : {std::string(), std::string("stat"), std::string("end\0", 4)}) {
        RawCommandClient client(dir_.Path());
        ASSERT_TRUE(client.Connected());
        if (!sent.empty()) {
            ASSERT_TRUE(client.Send(sent));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return server_->Waiting() == 1; }, 20000))
            << "the server never took the client sending \"" << sent << "\"";
        client.Close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return server_->Waiting() == 0; }, 20000))
            << "the client that sent \"" << sent << "\" and went is still held";
    }
    EXPECT_TRUE(requests_.empty());
    EXPECT_EQ(ServeOne("status\n"), "ok did status\n");
}

TEST_F(CommandServerTest, OneClientMoreTakesThePlaceOfTheOneThatWaitedLongest) {
    Start(kLongLimitMs);
    // Each holds its place without a word.
    std::vector<std::unique_ptr<RawCommandClient>> holders;
    for (int i = 1; i <= CommandServer::kMostClients; ++i) {
        holders.push_back(std::make_unique<RawCommandClient>(dir_.Path()));
        ASSERT_TRUE(holders.back()->Connected());
        ASSERT_TRUE(QTest::qWaitFor([&] { return server_->Waiting() == i; }, 20000));
    }
    EXPECT_EQ(ServeOne("status\n"), "ok did status\n");
    EXPECT_EQ(holders.front()->ReadToEnd(), "error too many clients\n");
    EXPECT_EQ(server_->Waiting(), CommandServer::kMostClients - 1);
}

TEST_F(CommandServerTest, ClientsThatWentBeforeTheirTurnMakeRoomBeforeALiveOneIsPushedOut) {
#ifdef _WIN32
    GTEST_SKIP() << "a named pipe queues no clients the server has not taken: each waits "
                    "for an instance of its own";
#else
    Start(kLongLimitMs);
    // The longest waiting is alive and has not spoken yet.
    RawCommandClient slow(dir_.Path());
    ASSERT_TRUE(slow.Connected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server_->Waiting() == 1; }, 20000));
    // Behind it, queued before the loop takes any: clients that were killed (half
    // of them mid-request), then a live request, all in the one round of taking.
    for (int i = 1; i < CommandServer::kMostClients; ++i) {
        RawCommandClient gone(dir_.Path());
        ASSERT_TRUE(gone.Connected());
        if (i % 2 == 1) {
            ASSERT_TRUE(gone.Send("sta"));
        }
    }
    RawCommandClient live(dir_.Path());
    ASSERT_TRUE(live.Connected());
    ASSERT_TRUE(live.Send("status\n"));
    std::string got;
    Serve({[&] { got = live.ReadToEnd(); }});
    EXPECT_EQ(got, "ok did status\n");
    // The slow one kept its place and is served when it speaks.
    EXPECT_EQ(server_->Waiting(), 1);
    ASSERT_TRUE(slow.Send("end\n"));
    Serve({[&] { got = slow.ReadToEnd(); }});
    EXPECT_EQ(got, "ok did end\n");
#endif
}

// A flood of clients of one kind: each sends its bytes, then reads the reply or goes
// away at once.
struct FloodCase {
    const char* Name;
    std::string Sent;
    bool Reads;
    std::string Answer;  // of a client that reads and is served
};

void PrintTo(const FloodCase& c, std::ostream* os) {
    *os << c.Name;
}

class CommandServerFloodTest : public CommandServerTest,
                               public testing::WithParamInterface<FloodCase> {};

TEST_P(CommandServerFloodTest, LeavesNoClientBehindAndAGoodRequestIsStillAnswered) {
    const FloodCase& flood = GetParam();
    // Long: what the flood leaves must go because it ended, not by the clock.
    Start(kLongLimitMs);
    constexpr int kFlood = 200;
    std::atomic<int> answered{0};
    std::atomic<int> dropped{0};
    std::vector<std::function<void()>> clients;
    for (int i = 0; i < kFlood; ++i) {
        clients.push_back([&] {
            if (!flood.Reads) {
                RawCommandClient client(dir_.Path());
                if (!flood.Sent.empty()) client.Send(flood.Sent);
                return;
            }
            const std::string got = ExchangeRaw(dir_.Path(), flood.Sent);
            if (got == flood.Answer)
                ++answered;
            else if (got.empty() || got == "<no connection>" || got.rfind("error ", 0) == 0)
                ++dropped;
        });
    }
    Serve(clients);
    if (flood.Reads) {
        // Every client came to an end one way or the other, none was left hanging;
        // beyond the few it holds at once the server drops, but it still serves.
        EXPECT_EQ(answered + dropped, kFlood);
        EXPECT_GT(answered, 0);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_->Waiting() == 0; }, 20000));
    // Some of the flood may still be queued, not yet taken, all of it gone.
    EXPECT_EQ(ServeOne("status\n"), "ok did status\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return server_->Waiting() == 0; }, 20000));
}

INSTANTIATE_TEST_SUITE_P(
    Clients, CommandServerFloodTest,
    testing::Values(FloodCase{"GoodRequests", "status\n", true, "ok did status\n"},
                    FloodCase{"Junk", "junk\n", true, "error not a request\n"},
                    FloodCase{"TooLong", std::string(2 * kMaxRequestBytes, 'x'), true,
                              "error request too long\n"},
                    FloodCase{"ConnectAndGo", "", false, ""},
                    FloodCase{"HalfALineAndGo", "sta", false, ""}),
    [](const testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.Name); });

TEST_F(CommandServerTest, TheCommandLineClientGetsTheHandlersReply) {
    Start(kShortLimitMs);
    std::string reply;
    SendOutcome outcome{};
    Serve({[&] { outcome = SendCommandLine("begin Alpha\n", reply, 10000, dir_.Path()); }});
    EXPECT_EQ(outcome, SendOutcome::Replied);
    EXPECT_EQ(reply, "ok did begin");
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].Project, "Alpha");
}

}  // namespace
}  // namespace vel
