// The command channel's named pipe: a request gets its reply, the name cannot be
// taken by a second listener, nobody listening is "not running".
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "platform/CommandChannel.h"
#include "platform/CommandProtocol.h"

namespace vel {
namespace {

std::unique_ptr<CommandConnection> AcceptOne(CommandListener& listener) {
    for (int round = 0; round < 1000; ++round) {
        ::WaitForSingleObject(reinterpret_cast<HANDLE>(listener.NativeHandle()), 10000);
        if (auto connection = listener.Accept()) return connection;
    }
    return nullptr;
}

std::string ReadLine(CommandConnection& connection) {
    std::string bytes;
    for (int round = 0; round < 1000 && bytes.find('\n') == std::string::npos; ++round) {
        ::WaitForSingleObject(reinterpret_cast<HANDLE>(connection.NativeHandle()), 10000);
        if (connection.Read(bytes, 4096) == CommandConnection::ReadState::Closed) break;
    }
    return bytes;
}

// A channel of each test's own: tests run side by side under one user.
std::string OwnChannel(const char* test) {
    return std::string(test) + "-" + std::to_string(::GetCurrentProcessId());
}

TEST(CommandPipeTest, NobodyListeningIsNotRunning) {
    std::string reply;
    EXPECT_EQ(SendCommandLine("status\n", reply, 1000, OwnChannel("nobody")),
              SendOutcome::NotRunning);
}

TEST(CommandPipeTest, ARequestGetsItsReplyAndTheNameIsTheFirstListenersAlone) {
    const std::string channel = OwnChannel("reply");
    CommandListener listener(channel);
    ASSERT_TRUE(listener.Listening());
    CommandListener second(channel);
    EXPECT_FALSE(second.Listening());

    // Short exchanges, and the longest request with the longest reply, each whole.
    const std::pair<std::string, std::string> exchanges[] = {
        {"begin Alpha\n", "ok fine"},
        {"status\n", "ok fine"},
        {"note set " + std::string(kMaxNoteBytes, 'x') + "\n",
         "ok " + std::string(kMaxReplyBytes - 4, 'y')},
    };
    for (const auto& [request, answer] : exchanges) {
        std::string reply;
        SendOutcome outcome{};
        std::thread client([&] { outcome = SendCommandLine(request, reply, 10000, channel); });
        std::unique_ptr<CommandConnection> connection = AcceptOne(listener);
        ASSERT_TRUE(connection);
        EXPECT_EQ(ReadLine(*connection), request);
        EXPECT_TRUE(connection->Send(answer + "\n"));
        client.join();
        EXPECT_EQ(outcome, SendOutcome::Replied);
        EXPECT_EQ(reply, answer);
    }
}

}  // namespace
}  // namespace vel
