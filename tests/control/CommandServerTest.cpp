// The command channel served in the event loop, with hostile clients: one that sends
// nothing, junk, too much, a flood; each is answered with an error or dropped, and
// a good request is still answered afterwards. The clients run on threads of their
// own while the test's thread runs the loop.
#include "control/CommandServer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/CommandChannel.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// Connects, sends bytes (none: sends nothing), and reads until the server closes.
std::string Exchange(const std::string& dir, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (dir + "veltrum-commands").c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "<no connection>";
    }
    if (!bytes.empty()) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string got;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 20000) <= 0) {
            got += "<still open>";
            break;
        }
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return got;
}

class CommandServerTest : public testing::Test {
protected:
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

    CommandReply Answer(const CommandRequest& request) {
        requests_.push_back(request);
        return {ReplyKind::Done, std::string("did ") + VerbName(request.Verb)};
    }

    test::TempDir dir_;
    std::vector<CommandRequest> requests_;
    CommandServer server_{[this](const CommandRequest& r) { return Answer(r); }, nullptr,
                          dir_.Path(), 100};
};

TEST_F(CommandServerTest, HostileClientsAreAnsweredWithAnErrorAndDropped) {
    ASSERT_TRUE(server_.Listening());
    const struct {
        const char* Name;
        std::string Sent;
        std::string Answer;
    } cases[] = {
        {"silent", "", "error no request within the time limit\n"},
        {"half a line", "stat", "error no request within the time limit\n"},
        {"junk", "hello there\n", "error not a request\n"},
        {"binary", std::string("\0\x01\xFF\n", 4), "error not a request\n"},
        {"too long", std::string(2000, 'x'), "error request too long\n"},
        {"long line", "begin " + std::string(600, 'x') + "\n", "error request too long\n"},
        {"good", "status\n", "ok did status\n"},
        {"good then more", "end\nquit\n", "ok did end\n"},
    };
    std::vector<std::string> got(std::size(cases));
    std::vector<std::function<void()>> clients;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        clients.push_back([&, i] { got[i] = Exchange(dir_.Path(), cases[i].Sent); });
    }
    Serve(clients);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got[i], cases[i].Answer) << cases[i].Name;
    // Only the good lines reached the handler, the second line of a client never.
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(server_.Waiting(), 0);
}

TEST_F(CommandServerTest, AFloodLeavesNoClientBehindAndAGoodRequestIsStillAnswered) {
    constexpr int kFlood = 200;
    std::atomic<int> answered{0};
    std::atomic<int> dropped{0};
    std::vector<std::function<void()>> clients;
    for (int i = 0; i < kFlood; ++i) {
        clients.push_back([&] {
            const std::string got = Exchange(dir_.Path(), "status\n");
            if (got == "ok did status\n")
                ++answered;
            else if (got.empty() || got == "<no connection>" || got.rfind("error ", 0) == 0)
                ++dropped;
        });
    }
    Serve(clients);
    // Every client came to an end one way or the other, none was left hanging.
    EXPECT_EQ(answered + dropped, kFlood);
    EXPECT_GT(answered, 0);
    EXPECT_EQ(server_.Waiting(), 0);

    std::string after;
    Serve({[&] { after = Exchange(dir_.Path(), "status\n"); }});
    EXPECT_EQ(after, "ok did status\n");
}

TEST_F(CommandServerTest, TheCommandLineClientGetsTheHandlersReply) {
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
