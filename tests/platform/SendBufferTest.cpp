#include "platform/SendBuffer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

namespace vel {
namespace {

struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fd), 0); }
    ~SocketPair() {
        ::close(fd[0]);
        ::close(fd[1]);
    }
    int SendBuffer() const {
        int size = 0;
        socklen_t length = sizeof size;
        ::getsockopt(fd[0], SOL_SOCKET, SO_SNDBUF, &size, &length);
        return size;
    }
    // Whether a writer that polls first would go on at once, `bytes` being unread.
    bool WritableAfter(int bytes) const {
        const std::vector<char> data(static_cast<size_t>(bytes), 'x');
        EXPECT_EQ(::write(fd[0], data.data(), data.size()), bytes);
        pollfd p{fd[0], POLLOUT, 0};
        return ::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT);
    }
};

// A shown tick of the counting window sends about 55 KB of pixels to the X server.
constexpr int kRepaint = 64 * 1024;

TEST(SendBuffer, ARepaintLeftUnreadNoLongerMakesTheWriterWait) {
    SocketPair narrow;
    // The fault, where the default buffer is too small for it (Linux's usual 208 KiB).
    if (narrow.SendBuffer() < 4 * kRepaint) {
        EXPECT_FALSE(narrow.WritableAfter(kRepaint));
    }

    SocketPair wide;
    const int size = WidenSendBuffer(wide.fd[0], 1 << 20);
    EXPECT_EQ(size, wide.SendBuffer());
    EXPECT_GE(size, 4 * kRepaint + 32 * 1024);  // room for the kernel's own bookkeeping
    EXPECT_TRUE(wide.WritableAfter(kRepaint));
}

TEST(SendBuffer, NeverShrinksAndLeavesABadDescriptorAlone) {
    SocketPair pair;
    const int before = pair.SendBuffer();
    EXPECT_EQ(WidenSendBuffer(pair.fd[0], 4096), before);
    EXPECT_EQ(pair.SendBuffer(), before);
    EXPECT_EQ(WidenSendBuffer(-1, 1 << 20), -1);
}

}  // namespace
}  // namespace vel
