/*
 * Runs the listening side of an exchange on the test's own thread while a client sends from
 * another. ExpectExchange starts the client, takes it with AcceptOne, gathers its request with
 * ReadLine and answers, then joins the thread and compares what both ends saw. The waits and the
 * rounds are bounded, so a client that never comes ends in a null connection.
 */
#include "tests/support/CommandExchange.h"

#include <gtest/gtest.h>

#include <thread>

namespace vel::test {

std::unique_ptr<CommandConnection> AcceptOne(CommandListener& listener) {
    // Ready may still be no client to take (one that went at once): wait again.
    for (int round = 0; round < 1000; ++round) {
        if (!WaitReady(listener.NativeHandle(), 10000)) return nullptr;
        if (auto connection = listener.Accept()) return connection;
    }
    return nullptr;
}

std::string ReadLine(CommandConnection& connection) {
    std::string bytes;
    for (int round = 0; round < 1000 && bytes.find('\n') == std::string::npos; ++round) {
        WaitReady(connection.NativeHandle(), 10000);
        if (connection.Read(bytes, 4096) == CommandConnection::ReadState::Closed) break;
    }
    return bytes;
}

void ExpectExchange(CommandListener& listener, const std::string& channel,
                    const std::string& request, const std::string& answer) {
    std::string reply;
    SendOutcome outcome{};
    std::thread client([&] { outcome = SendCommandLine(request, reply, 10000, channel); });
    std::unique_ptr<CommandConnection> connection = AcceptOne(listener);
    std::string got;
    bool sent = false;
    if (connection) {
        got = ReadLine(*connection);
        sent = connection->Send(answer + "\n");
    }
    // Joined before the checks because ASSERT_TRUE returns from the function, and destroying a
    // thread that is still joinable would terminate the process. The join also makes reply and
    // outcome, which the client's thread writes, safe to read from here on.
    client.join();
    ASSERT_TRUE(connection) << "no client came";
    EXPECT_EQ(got, request);
    EXPECT_TRUE(sent);
    EXPECT_EQ(outcome, SendOutcome::Replied) << request.size();
    EXPECT_EQ(reply, answer);
}

}  // namespace vel::test
