// The local sockets' own checks: what may stand at a socket's path before it is
// made, and who may be at the other end of a connection.
#include "platform/LocalSocket.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/platform/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kName = "veltrum-test";

// A socket bound at path and closed, as a copy that crashed leaves it.
bool LeaveSocket(const std::string& path, int type) {
    const int fd = ::socket(AF_UNIX, type, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

int OpenDescriptors() {
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (dir && ::readdir(dir)) ++count;
    if (dir) ::closedir(dir);
    return count;
}

// The bytes of the file at path, through a link; "" for anything else.
std::string Contents(const std::string& path) {
    if (!std::filesystem::is_regular_file(path)) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What is at path now, as lstat tells it without following a link.
std::string WhatIsAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "nothing";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISSOCK(st.st_mode)) return st.st_uid == ::geteuid() ? "own socket" : "other's socket";
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISREG(st.st_mode)) return "file";
    return "other";
}

TEST(LocalSocketTest, OnlyNothingOrOurOwnLeftoverSocketMakesWayForTheNewOne) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        // Puts something at path (dir is the folder); false when it could not.
        std::function<bool(const test::TempDir& dir, const std::string& path, int type)> place;
        bool listens;
        const char* leftAtPathWhenRefused;
    };
    const Case cases[] = {
        {"nothing", [](auto&, auto&, int) { return true; }, true, ""},
        {"our own leftover socket",
         [](auto&, auto& path, int type) { return LeaveSocket(path, type); }, true, ""},
        {"a regular file",
         [](auto& dir, auto&, int) {
             dir.Write(kName, "keep me");
             return true;
         },
         false, "file"},
        {"a folder", [](auto&, auto& path, int) { return ::mkdir(path.c_str(), 0700) == 0; }, false,
         "folder"},
        {"a link to a file",
         [](auto& dir, auto& path, int) {
             dir.Write("target", "keep me");
             return ::symlink(dir.File("target").c_str(), path.c_str()) == 0;
         },
         false, "link"},
        // Followed, it would bind a socket wherever the link points.
        {"a link to nothing",
         [](auto& dir, auto& path, int) {
             return ::symlink(dir.File("target").c_str(), path.c_str()) == 0;
         },
         false, "link"},
        {"a link to our own leftover socket",
         [](auto& dir, auto& path, int type) {
             return LeaveSocket(dir.File("target"), type) &&
                    ::symlink(dir.File("target").c_str(), path.c_str()) == 0;
         },
         false, "link"},
        {"another user's socket",
         [root](auto&, auto& path, int type) {
             return root && LeaveSocket(path, type) && ::chown(path.c_str(), kNobody, kNobody) == 0;
         },
         false, "other's socket"},
    };
    for (const LocalSocketKind kind : {LocalSocketKind::Stream, LocalSocketKind::Datagram}) {
        const int type = kind == LocalSocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (type == SOCK_STREAM ? ", stream" : ", datagram"));
            test::TempDir dir;
            const std::string path = LocalSocketPath(dir.Path(), kName);
            ASSERT_EQ(path, dir.File(kName));
            if (!c.place(dir, path, type)) {
                // Only the other user's socket needs root, to give it away.
                EXPECT_FALSE(root);
                std::printf("skipped \"%s\": giving a file to another user needs root\n", c.what);
                continue;
            }
            const std::string atPath = Contents(path);
            const std::string target = Contents(dir.File("target"));
            const int before = OpenDescriptors();
            const int fd = ListenLocalSocket(path, kind);
            EXPECT_EQ(fd >= 0, c.listens);
            if (fd >= 0) {
                EXPECT_EQ(WhatIsAt(path), "own socket");
                CloseLocalSocket(fd, path);
                EXPECT_EQ(WhatIsAt(path), "nothing");
                continue;
            }
            EXPECT_EQ(OpenDescriptors(), before);
            EXPECT_EQ(WhatIsAt(path), c.leftAtPathWhenRefused);
            // What was there, and whatever a link leads to, is as it was.
            EXPECT_EQ(Contents(path), atPath);
            EXPECT_EQ(Contents(dir.File("target")), target);
        }
    }
}

TEST(LocalSocketTest, APathTooLongForAnAddressMakesNoSocket) {
    test::TempDir dir;
    const std::string path =
        LocalSocketPath(dir.Path(), std::string(sizeof(sockaddr_un{}.sun_path), 'x').c_str());
    for (const LocalSocketKind kind : {LocalSocketKind::Stream, LocalSocketKind::Datagram}) {
        EXPECT_EQ(ListenLocalSocket(path, kind), -1);
    }
    int fd = 0;
    EXPECT_EQ(ConnectLocalStream(path, fd), LocalConnect::NobodyListens);
    EXPECT_EQ(fd, -1);
    EXPECT_FALSE(SendLocalDatagram(path, "show"));
    EXPECT_EQ(LocalSocketPath(dir.Path(), kName), dir.File(kName));
}

TEST(LocalSocketTest, AClientConnectsOnlyToThisUsersListener) {
    test::TempDir dir;
    const std::string path = dir.File(kName);
    int fd = 0;
    // Nothing there, and a leftover socket nobody listens on.
    EXPECT_EQ(ConnectLocalStream(path, fd), LocalConnect::NobodyListens);
    EXPECT_EQ(fd, -1);
    ASSERT_TRUE(LeaveSocket(path, SOCK_STREAM));
    EXPECT_EQ(ConnectLocalStream(path, fd), LocalConnect::NobodyListens);
    EXPECT_EQ(fd, -1);

    const int listener = ListenLocalSocket(path, LocalSocketKind::Stream);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(ConnectLocalStream(path, fd), LocalConnect::Connected);
    EXPECT_GE(fd, 0);
    const int accepted = AcceptLocalPeer(listener);
    EXPECT_GE(accepted, 0);
    ::close(accepted);
    ::close(fd);
    EXPECT_EQ(AcceptLocalPeer(listener), -1);  // nothing more waits
    CloseLocalSocket(listener, path);

    if (::geteuid() != 0) {
        GTEST_SKIP() << "a listener of another user needs root to change user";
    }
    // Another user listens at the path, and root may connect to anything: the
    // connection is made, and must not be used.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    test::ChildProcess stranger([&path] {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 10;
        return ListenLocalSocket(path, LocalSocketKind::Stream) >= 0 ? 0 : 11;
    });
    fd = 0;
    EXPECT_EQ(ConnectLocalStream(path, fd), LocalConnect::OtherUser);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(stranger.Finish(), 0);
}

}  // namespace
}  // namespace vel
