/*
 * Both ends of the command channel over a Unix stream socket. The listener gets its socket from
 * the LocalSocket helpers and hands each accepted descriptor to a connection object, which reads
 * and sends without blocking. On the client's side, SendCommandLine connects, writes the request
 * and feeds what comes back to a LineReader until it has a whole line or gives up. Listener and
 * client build the path from the same folder and socket name, which is how they meet.
 */
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/CommandChannel.h"
#include "platform/CommandProtocol.h"
#include "platform/LocalSocket.h"

namespace vel {

namespace {

constexpr const char* kSocketName = "veltrum-commands";

class PosixConnection final : public CommandConnection {
public:
    // Takes over the descriptor: the destructor closes it, so the caller must not.
    explicit PosixConnection(int fd) : fd_(fd) {}
    ~PosixConnection() override { ::close(fd_); }

    std::intptr_t NativeHandle() const override { return fd_; }

    ReadState Read(std::string& into, std::size_t most) override {
        char buffer[1024];
        // One call takes at most 1024 bytes: with most at 4000 it still asks for 1024, and the
        // rest stays in the socket for the next call.
        const std::size_t want = most < sizeof buffer ? most : sizeof buffer;
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, want, MSG_DONTWAIT);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
                return ReadState::Data;
            }
            if (n == 0) return ReadState::Closed;
            if (errno == EINTR) continue;
            // Nothing has arrived yet, which is no failure; other errors end the connection as a
            // close does.
            return errno == EAGAIN || errno == EWOULDBLOCK ? ReadState::Waiting : ReadState::Closed;
        }
    }

    bool Send(const std::string& bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // MSG_NOSIGNAL makes a vanished client an error return; without it SIGPIPE would by
            // default end the process.
            const ssize_t n =
                ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            // A full socket buffer ends here too, perhaps after part of the bytes went, so the
            // connection is no good for another reply.
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool HungUp() const override {
        // POLLHUP only once the peer has shut both ways (closed), even with its bytes
        // still unread here.
        pollfd state{fd_, 0, 0};
        // No events are asked for because poll reports POLLHUP and POLLERR regardless; the zero
        // timeout makes it return at once.
        return ::poll(&state, 1, 0) == 1 && (state.revents & (POLLHUP | POLLERR)) != 0;
    }

private:
    int fd_;
};

}  // namespace

struct CommandListener::State {
    int Fd = -1;
    std::string Path;
};

CommandListener::CommandListener(const std::string& dir) : state_(std::make_unique<State>()) {
    const std::string path = LocalSocketPath(dir, kSocketName);
    const int fd = ListenLocalSocket(path, LocalSocketKind::Stream);
    // A failure is not thrown: Fd stays -1 and Path empty, and Listening() tells the caller.
    if (fd < 0) return;
    state_->Fd = fd;
    state_->Path = path;
}

CommandListener::~CommandListener() {
    CloseLocalSocket(state_->Fd, state_->Path);
}

bool CommandListener::Listening() const {
    return state_->Fd >= 0;
}

std::intptr_t CommandListener::NativeHandle() const {
    return state_->Fd;
}

std::unique_ptr<CommandConnection> CommandListener::Accept() {
    const int fd = AcceptLocalPeer(state_->Fd);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixConnection>(fd);
}

std::string CommandChannelAddress(const std::string& dir) {
    return LocalSocketPath(dir, kSocketName);
}

SendOutcome SendCommandLine(const std::string& request, std::string& reply, int timeoutMs,
                            const std::string& dir) {
    // Cleared first, so an outcome other than Replied leaves no old text behind.
    reply.clear();
    int fd = -1;
    switch (ConnectLocalStream(LocalSocketPath(dir, kSocketName), fd)) {
        case LocalConnect::Connected:
            break;
        case LocalConnect::NobodyListens:
            return SendOutcome::NotRunning;
        case LocalConnect::OtherUser:
            return SendOutcome::NoAnswer;  // only this user's own copy is told anything
    }
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};

    // Fixed before sending, so time spent there comes off the wait for the reply: of 1000 ms, 300
    // spent leaves poll 700. The steady clock ignores changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto left = [&deadline] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
        // Never negative, since poll takes a negative timeout as wait for ever.
        return ms > 0 ? static_cast<int>(ms) : 0;
    };
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return SendOutcome::NoAnswer;
        sent += static_cast<std::size_t>(n);
    }
    // Lives across the reads because a reply may arrive in pieces.
    LineReader reader(kMaxReplyBytes);
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, left());
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return SendOutcome::NoAnswer;
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the other end closed before its line was complete; the part received is
        // dropped.
        if (n <= 0) return SendOutcome::NoAnswer;
        switch (reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
            case LineReader::State::NeedMore:
                continue;
            case LineReader::State::Line:
                reply = reader.Line();
                return SendOutcome::Replied;
            case LineReader::State::TooLong:
                return SendOutcome::NoAnswer;
        }
    }
}

}  // namespace vel
