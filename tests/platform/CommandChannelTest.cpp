// The command channel's POSIX socket: owner-only, answered only for this user, the
// client's outcomes when nobody listens, when the copy answers and when it does not.
#include "platform/CommandChannel.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "platform/CommandProtocol.h"
#include "tests/support/CommandExchange.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// Runs a real listener on a Unix socket in a temporary directory that each test makes for itself,
// and drives it from the client's side, either through SendCommandLine or through a raw socket
// where the test needs a client that misbehaves. Where one test plays both ends, the client call
// runs on a second thread or in a forked child if it blocks for a reply. This name must match the
// file that the listener creates in its directory, because the tests look it up and connect to it
// directly.
constexpr const char* kSocket = "veltrum-commands";

TEST(CommandChannelTest, TheSocketIsTheOwnersAloneAndGoesWithTheListener) {
    test::TempDir dir;
    {
        // The inner scope ends the listener's life before the last check, which expects its
        // destructor to have removed the socket file.
        CommandListener listener(dir.Path());
        ASSERT_TRUE(listener.Listening());
        struct stat st {};
        // lstat does not follow a symbolic link, so a link pointing at a socket would fail the
        // S_ISSOCK check.
        ASSERT_EQ(::lstat(dir.File(kSocket).c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
    }
    EXPECT_FALSE(dir.Exists(kSocket));
}

TEST(CommandChannelTest, NobodyListeningIsNotRunningAndALeftoverSocketIsReplaced) {
    test::TempDir dir;
    std::string reply;
    EXPECT_EQ(SendCommandLine("status\n", reply, 1000, dir.Path()), SendOutcome::NotRunning);

    // A crashed copy's socket: bound, then its process gone without removing it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed first, so the path copied in below stays null-terminated; the path and its null must
    // fit the fixed array sun_path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, dir.File(kSocket).c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    // The socket file exists now but nothing listens behind it, so connect is refused instead of
    // finding no file; both must read as NotRunning.
    EXPECT_EQ(SendCommandLine("status\n", reply, 1000, dir.Path()), SendOutcome::NotRunning);
    // A bind to a path that already exists fails, so the listener can listen here only by clearing
    // away the leftover.
    CommandListener listener(dir.Path());
    EXPECT_TRUE(listener.Listening());
}

TEST(CommandChannelTest, ARequestGetsItsReplyLine) {
    test::TempDir dir;
    CommandListener listener(dir.Path());
    ASSERT_TRUE(listener.Listening());
    // A short exchange, and the longest request with the longest reply, each whole.
    const std::pair<std::string, std::string> exchanges[] = {
        {"begin Alpha\n", "ok"},
        {"note set " + std::string(kMaxNoteBytes, 'x') + "\n",
         "ok " + std::string(kMaxReplyBytes - 4, 'y')},
    };
    // Both exchanges use one listener, so the second also shows that it still serves after a first
    // client. The long answer is 3 + (kMaxReplyBytes - 4) bytes, one short of the limit, which
    // leaves room for the '\n'.
    for (const auto& [request, answer] : exchanges) {
        ASSERT_LE(request.size(), kMaxRequestBytes);
        test::ExpectExchange(listener, dir.Path(), request, answer);
    }
}

TEST(CommandChannelTest, ACopyThatNeverAnswersIsNoAnswerAfterTheTimeLimit) {
    test::TempDir dir;
    CommandListener listener(dir.Path());
    std::string reply;
    // Taken into the backlog and never read.
    EXPECT_EQ(SendCommandLine("status\n", reply, 50, dir.Path()), SendOutcome::NoAnswer);
}

TEST(CommandChannelTest, AReplyCutOffOrOverTheLimitIsNoAnswer) {
    test::TempDir dir;
    CommandListener listener(dir.Path());
    // The first reply ends without its '\n'. The second has one but is 3 + (kMaxReplyBytes - 3) +
    // 1 bytes long, one over the limit.
    for (const std::string& sent :
         {std::string("ok {\"state\""), "ok " + std::string(kMaxReplyBytes - 3, 'y') + "\n"}) {
        std::string reply;
        SendOutcome outcome{};
        // SendCommandLine blocks until it has an outcome, so it needs its own thread while this
        // one accepts and replies.
        std::thread client(
            [&] { outcome = SendCommandLine("status\n", reply, 10000, dir.Path()); });
        std::unique_ptr<CommandConnection> connection = test::AcceptOne(listener);
        const bool taken = connection != nullptr;
        if (connection) connection->Send(sent);
        // Closing the connection lets the client see the end of the cut-off reply at once instead
        // of waiting out its time limit.
        connection.reset();
        // Joined first: a check that fails with the client still running would end the program.
        client.join();
        ASSERT_TRUE(taken);
        EXPECT_EQ(outcome, SendOutcome::NoAnswer) << sent.size();
    }
}

TEST(CommandChannelTest, AnotherUsersClientIsClosedUnanswered) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "connecting as another user needs root to change user";
    }
    test::TempDir dir;
    CommandListener listener(dir.Path());
    ASSERT_TRUE(listener.Listening());
    // Opened up for the test, so that only the kernel's credentials stand in the way.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(dir.File(kSocket).c_str(), 0777), 0);
    const std::string path = dir.File(kSocket);
    const pid_t stranger = ::fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        // The group goes first: once the user is no longer root, setgid would be denied. The child
        // leaves through _exit throughout, so it never runs the parent's destructors, which would
        // remove the shared directory, and its distinct codes show which step failed.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(11);
        ::send(fd, "quit\n", 5, MSG_NOSIGNAL);
        char byte;
        // Closed without a word (its request unread, so the kernel may call it a
        // reset): no reply byte comes.
        ::_exit(::recv(fd, &byte, 1, 0) <= 0 ? 0 : 12);
    }
    // Waits for the child's connection, at most ten seconds, so that Accept is called with a
    // client pending and its nullptr means a refusal, not an empty queue.
    pollfd ready{static_cast<int>(listener.NativeHandle()), POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10000), 1);
    EXPECT_EQ(listener.Accept(), nullptr);
    int status = -1;
    ASSERT_EQ(::waitpid(stranger, &status, 0), stranger);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(CommandChannelTest, AConnectionHasHungUpOnceItsClientClosedItsEnd) {
    test::TempDir dir;
    CommandListener listener(dir.Path());
    ASSERT_TRUE(listener.Listening());
    enum class Then { StaysOpen, StopsWriting, Closes };
    const struct {
        const char* Name;
        const char* Sent;
        Then After;
        // The expected answer of HungUp. Bytes left unread must not hide a close, and a client
        // that merely stopped writing does not count as gone.
        bool HungUp;
    } cases[] = {
        {"open and silent", "", Then::StaysOpen, false},
        {"half a line, open", "sta", Then::StaysOpen, false},
        // Still reading: its reply can still reach it.
        {"done writing", "status\n", Then::StopsWriting, false},
        {"closed", "", Then::Closes, true},
        {"half a line, closed", "sta", Then::Closes, true},
    };
    for (const auto& c : cases) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, dir.File(kSocket).c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        std::unique_ptr<CommandConnection> connection = test::AcceptOne(listener);
        ASSERT_TRUE(connection);
        const std::size_t size = std::strlen(c.Sent);
        // For the silent cases the size is 0 and send returns 0, so the same check holds.
        ASSERT_EQ(::send(fd, c.Sent, size, MSG_NOSIGNAL), static_cast<ssize_t>(size));
        if (c.After == Then::StopsWriting) ::shutdown(fd, SHUT_WR);
        if (c.After == Then::Closes) ::close(fd);
        EXPECT_EQ(connection->HungUp(), c.HungUp) << c.Name;
        // The clients that stayed open are closed after the check, so no descriptor is carried
        // into the next case.
        if (c.After != Then::Closes) ::close(fd);
    }
}

}  // namespace
}  // namespace vel
