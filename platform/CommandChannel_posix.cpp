#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/CommandChannel.h"
#include "platform/CommandProtocol.h"
#include "platform/RuntimeFolder.h"

namespace vel {

namespace {

constexpr const char* kSocketName = "veltrum-commands";

std::string SocketPath(const std::string& dir) {
    std::string folder = dir.empty() ? UserRuntimeFolder() : dir;
    if (folder.empty()) return "";
    if (folder.back() != '/') folder += '/';
    return folder + kSocketName;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The kernel's word on who is at the other end.
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

class PosixConnection final : public CommandConnection {
public:
    explicit PosixConnection(int fd) : fd_(fd) {}
    ~PosixConnection() override { ::close(fd_); }

    std::intptr_t NativeHandle() const override { return fd_; }

    ReadState Read(std::string& into, std::size_t most) override {
        char buffer[1024];
        const std::size_t want = most < sizeof buffer ? most : sizeof buffer;
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, want, MSG_DONTWAIT);
            if (n > 0) {
                into.append(buffer, static_cast<std::size_t>(n));
                return ReadState::Data;
            }
            if (n == 0) return ReadState::Closed;
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? ReadState::Waiting : ReadState::Closed;
        }
    }

    bool Send(const std::string& bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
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
    const std::string path = SocketPath(dir);
    sockaddr_un address{};
    if (!FillAddress(path, address)) return;

    // A socket left by a copy that crashed: ours, and we hold the marker. Anything
    // else of that name (a link, a file) is left alone and the bind fails.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid()) {
        ::unlink(path.c_str());
    }

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // Owner-only from its creation: no moment in which another user could connect.
    const mode_t old = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 16) != 0) {
        if (bound == 0) ::unlink(path.c_str());
        ::close(fd);
        return;
    }
    state_->Fd = fd;
    state_->Path = path;
}

CommandListener::~CommandListener() {
    if (state_->Fd < 0) return;
    ::close(state_->Fd);
    ::unlink(state_->Path.c_str());
}

bool CommandListener::Listening() const {
    return state_->Fd >= 0;
}

std::intptr_t CommandListener::NativeHandle() const {
    return state_->Fd;
}

std::unique_ptr<CommandConnection> CommandListener::Accept() {
    if (state_->Fd < 0) return nullptr;
    for (;;) {
        const int fd = ::accept4(state_->Fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return nullptr;  // nothing waits now (or no descriptor left: try later)
        }
        if (PeerIsThisUser(fd)) return std::make_unique<PosixConnection>(fd);
        ::close(fd);
    }
}

std::string CommandChannelAddress(const std::string& dir) {
    return SocketPath(dir);
}

SendOutcome SendCommandLine(const std::string& request, std::string& reply, int timeoutMs,
                            const std::string& dir) {
    reply.clear();
    sockaddr_un address{};
    if (!FillAddress(SocketPath(dir), address)) return SendOutcome::NotRunning;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return SendOutcome::NotRunning;
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};

    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) return SendOutcome::NotRunning;
    // Only this user's own copy is told anything.
    if (!PeerIsThisUser(fd)) return SendOutcome::NoAnswer;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto left = [&deadline] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
        return ms > 0 ? static_cast<int>(ms) : 0;
    };
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return SendOutcome::NoAnswer;
        sent += static_cast<std::size_t>(n);
    }
    LineReader reader(kMaxReplyBytes);
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, left());
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return SendOutcome::NoAnswer;
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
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
