/*
 * These tests send datagrams to a Unix socket named "veltrum-show" in a temporary folder and check
 * what the listening channel makes of them. Requests go out through SendShowRequest, junk through
 * SendRaw, and TakeRequests tells whether a real request was among what it read. The socket file
 * lives as long as the channel, so the scopes around channels matter.
 */
#include "platform/ShowRequest.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace vel {
namespace {

// Sends bytes as one datagram to the channel's socket, as any program could.
bool SendRaw(const std::string& dir, const std::string& bytes) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Nothing is put between folder and name, so dir must end with a slash.
    const std::string path = dir + "veltrum-show";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    // With MSG_DONTWAIT a full queue makes the send fail at once instead of blocking the test.
    const ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    // A failed send gives -1, which equals no size. An empty datagram sends 0 bytes and counts as
    // sent.
    return n == static_cast<ssize_t>(bytes.size());
}

TEST(ShowRequest, TheRequestArrivesAndIsTakenOnce) {
    test::TempDir dir;
    ShowRequestChannel channel(dir.Path());
    ASSERT_TRUE(channel.Listening());
    EXPECT_FALSE(channel.TakeRequests());
    EXPECT_TRUE(SendShowRequest(dir.Path()));
    EXPECT_TRUE(SendShowRequest(dir.Path()));
    // One call takes both waiting requests, so the next finds nothing.
    EXPECT_TRUE(channel.TakeRequests());
    EXPECT_FALSE(channel.TakeRequests());

    struct stat st {};
    ASSERT_EQ(::lstat(dir.File("veltrum-show").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(ShowRequest, AnythingButTheOneRequestIsReadAndDropped) {
    test::TempDir dir;
    ShowRequestChannel channel(dir.Path());
    ASSERT_TRUE(channel.Listening());
    // The cases differ from "show" in case, length or content. The one with a null byte added is
    // five bytes long, so a comparison that stopped at the null would wrongly accept it.
    for (const std::string& bytes :
         {std::string("Show"), std::string("show\n"), std::string("sho"), std::string(""),
          std::string("show", 4) + std::string(1, '\0'), std::string(4000, 'x')}) {
        SendRaw(dir.Path(), bytes);
        EXPECT_FALSE(channel.TakeRequests()) << bytes.size() << " bytes";
    }
    // A full queue of junk: the sender is refused rather than kept waiting, and
    // the request that gets in after it is read.
    int queued = 0;
    while (queued < 1000 && SendRaw(dir.Path(), "junk")) ++queued;
    EXPECT_GT(queued, 0);
    EXPECT_FALSE(SendShowRequest(dir.Path()));
    bool shown = channel.TakeRequests();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(SendShowRequest(dir.Path()));
    // One call need not empty a long queue, and the request lies behind whatever junk is left, so
    // several rounds are allowed.
    for (int round = 0; round < 20 && !shown; ++round) shown = channel.TakeRequests();
    EXPECT_TRUE(shown);
}

TEST(ShowRequest, NobodyListeningIsToldAndTheSocketGoesWithTheChannel) {
    test::TempDir dir;
    EXPECT_FALSE(SendShowRequest(dir.Path()));
    {
        ShowRequestChannel channel(dir.Path());
        ASSERT_TRUE(channel.Listening());
    }
    EXPECT_FALSE(dir.Exists("veltrum-show"));
    EXPECT_FALSE(SendShowRequest(dir.Path()));
}

TEST(ShowRequest, ALeftoverSocketIsReplacedButALinkIsNeverFollowed) {
    test::TempDir dir;
    {
        // A copy that crashed leaves its socket behind.
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, dir.File("veltrum-show").c_str());
        // bind creates the socket's file, and closing the descriptor does not remove it.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    {
        // The scope ends this channel, and its socket file goes with it. Otherwise the link below
        // could not be made under the same name.
        ShowRequestChannel channel(dir.Path());
        ASSERT_TRUE(channel.Listening());
        EXPECT_TRUE(SendShowRequest(dir.Path()));
        EXPECT_TRUE(channel.TakeRequests());
    }
    dir.Write("target", "keep me");
    std::filesystem::create_symlink(dir.File("target"), dir.File("veltrum-show"));
    ShowRequestChannel channel(dir.Path());
    EXPECT_FALSE(channel.Listening());
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("veltrum-show")));
    EXPECT_EQ(dir.Read("target"), "keep me");
}

}  // namespace
}  // namespace vel
