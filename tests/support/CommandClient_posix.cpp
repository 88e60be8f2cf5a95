/*
 * Plays the client over a Unix-domain stream socket and passes bytes on exactly as given. The
 * constructor leaves a connected descriptor in handle_, or kNone when it fails, and the other
 * methods test Connected() before they touch it. Sending and reading both wait in poll first, so a
 * silent server costs a bounded wait. Closing resets handle_, which lets the destructor run after
 * an explicit Close().
 */
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/CommandChannel.h"
#include "tests/support/CommandClient.h"

namespace vel::test {

RawCommandClient::RawCommandClient(const std::string& dir, int) {
    const std::string path = CommandChannelAddress(dir);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy below includes the terminating zero, so a path of exactly sizeof sun_path bytes is
    // refused too.
    if (path.empty() || path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    handle_ = fd;
}

RawCommandClient::~RawCommandClient() {
    Close();
}

bool RawCommandClient::Send(const std::string& bytes, int waitMs) {
    std::size_t sent = 0;
    while (Connected() && sent < bytes.size()) {
        pollfd ready{static_cast<int>(handle_), POLLOUT, 0};
        if (::poll(&ready, 1, waitMs) <= 0) return false;
        // MSG_NOSIGNAL turns a server that has gone into an EPIPE error instead of a SIGPIPE that
        // would end the test process. MSG_DONTWAIT keeps the call from blocking when the rest does
        // not fit the socket's buffer; the loop polls again instead.
        const ssize_t n = ::send(static_cast<int>(handle_), bytes.data() + sent,
                                 bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return sent == bytes.size();
}

std::string RawCommandClient::ReadToEnd(int waitMs) {
    std::string got;
    while (Connected()) {
        pollfd ready{static_cast<int>(handle_), POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0) {
            got += "<still open>";
            break;
        }
        char buffer[1024];
        const ssize_t n = ::recv(static_cast<int>(handle_), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the server's orderly close. An error such as a reset ends the reading too, and
        // what came before it is still returned.
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

void RawCommandClient::Close() {
    if (!Connected()) return;
    ::close(static_cast<int>(handle_));
    handle_ = kNone;
}

}  // namespace vel::test
