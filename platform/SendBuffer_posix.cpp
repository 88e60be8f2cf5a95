#include "platform/SendBuffer.h"

#include <sys/socket.h>

namespace vel {

namespace {

int SendBufferOf(int fd) {
    int size = 0;
    socklen_t length = sizeof size;
    if (::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length) != 0) return -1;
    return size;
}

}  // namespace

int WidenSendBuffer(int fd, int bytes) {
    const int now = SendBufferOf(fd);
    if (now < 0 || now >= bytes) return now;
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) != 0) return now;
    const int after = SendBufferOf(fd);
    if (after >= 0 && after < now) {
        // A cap below the old size. Linux reports twice what it was given (the
        // doubled room is its own bookkeeping), so half the old report restores it.
        const int old = now / 2;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &old, sizeof old);
        return SendBufferOf(fd);
    }
    return after;
}

}  // namespace vel
