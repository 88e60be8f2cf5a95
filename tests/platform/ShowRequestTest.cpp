/*
 * Drives the show-request channel over Unix datagram sockets: ShowRequestChannel binds a socket
 * called veltrum-show in a folder, a sender writes one short datagram to it, and TakeRequests
 * reads what is queued and answers whether a valid request was among it. SendShowRequest is the
 * regular sender; SendRaw and SendAs build the datagram by hand, to send wrong bytes or another
 * user's credentials. Each test works in a TempDir of its own, so its socket is met by no other
 * test.
 */
#include "platform/ShowRequest.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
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
    // The name is appended as it is, so dir has to end in a slash.
    const std::string path = dir + "veltrum-show";
    // Copies the closing null too; path and null together must fit in sun_path, 108 bytes on
    // Linux.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    // With a full queue MSG_DONTWAIT makes this return -1 at once, which ends the loop that fills
    // the queue with junk.
    const ssize_t n = ::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT,
                               reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return n == static_cast<ssize_t>(bytes.size());
}

// Sends the request with the credentials given. The kernel lets only a sender with
// the right to change its user (root) name a user other than its own.
bool SendAs(const std::string& dir, uid_t uid, gid_t gid) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir + "veltrum-show";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    char request[] = "show";
    // Four bytes, without the array's closing null: "show" plus a null is one of the messages the
    // channel must drop.
    iovec io{request, 4};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))] = {};
    msghdr message{};
    message.msg_name = &address;
    message.msg_namelen = sizeof address;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    // CMSG_FIRSTHDR reads this length and gives null when it is too small for a header, so it is
    // set first.
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_CREDENTIALS;
    header->cmsg_len = CMSG_LEN(sizeof(ucred));
    const ucred credentials{::getpid(), uid, gid};
    std::memcpy(CMSG_DATA(header), &credentials, sizeof credentials);
    const ssize_t n = ::sendmsg(fd, &message, MSG_DONTWAIT);
    ::close(fd);
    return n == 4;
}

TEST(ShowRequest, TheRequestArrivesAndIsTakenOnce) {
    test::TempDir dir;
    ShowRequestChannel channel(dir.Path());
    ASSERT_TRUE(channel.Listening());
    EXPECT_FALSE(channel.TakeRequests());
    EXPECT_TRUE(SendShowRequest(dir.Path()));
    EXPECT_TRUE(SendShowRequest(dir.Path()));
    // One call takes both queued requests and reports them as one, so the next call finds nothing.
    EXPECT_TRUE(channel.TakeRequests());
    EXPECT_FALSE(channel.TakeRequests());

    struct stat st {};
    ASSERT_EQ(::lstat(dir.File("veltrum-show").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(ShowRequest, ARequestFromAnotherUserIsDropped) {
    test::TempDir dir;
    ShowRequestChannel channel(dir.Path());
    ASSERT_TRUE(channel.Listening());
    // The same user's request, sent the same way, counts...
    ASSERT_TRUE(SendAs(dir.Path(), ::geteuid(), ::getegid()));
    // Shows that a message built by SendAs is acceptable, so a refusal below comes from the
    // changed ids alone.
    EXPECT_TRUE(channel.TakeRequests());
    // ...another user's does not, even root's own socket being open to it.
    for (const uid_t other : {uid_t{1}, uid_t{65534}}) {
        if (!SendAs(dir.Path(), other, 65534)) {
            if (errno == EPERM) GTEST_SKIP() << "only root can send under another user's id";
            FAIL() << std::strerror(errno);
        }
        EXPECT_FALSE(channel.TakeRequests()) << "uid " << other;
    }
}

TEST(ShowRequest, AnythingButTheOneRequestIsReadAndDropped) {
    test::TempDir dir;
    ShowRequestChannel channel(dir.Path());
    ASSERT_TRUE(channel.Listening());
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
    // Refused because the loop above stopped at a full queue, which needs the queue to hold fewer
    // than 1000 messages.
    EXPECT_FALSE(SendShowRequest(dir.Path()));
    bool shown = channel.TakeRequests();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(SendShowRequest(dir.Path()));
    // A call may leave part of the queue unread, so the request behind the junk is given up to 20
    // calls to come out.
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
        // bind creates the file, and closing the descriptor does not remove it. A second bind to
        // that path fails with EADDRINUSE unless the file is removed first.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    {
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
