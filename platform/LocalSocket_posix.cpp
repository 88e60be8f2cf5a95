#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/LocalSocket.h"
#include "platform/RuntimeFolder.h"

namespace vel {

namespace {

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The kernel's word on who is at the other end of a connected stream.
bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

}  // namespace

std::string LocalSocketPath(const std::string& dir, const char* name) {
    std::string folder = dir.empty() ? UserRuntimeFolder() : dir;
    if (folder.empty()) return "";
    if (folder.back() != '/') folder += '/';
    return folder + name;
}

int ListenLocalSocket(const std::string& path, LocalSocketKind kind) {
    sockaddr_un address{};
    if (!FillAddress(path, address)) return -1;

    // A socket left by a copy that crashed: ours, and we hold the marker. Anything
    // else of that name (a link, a file) is left alone and the bind fails.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid()) {
        ::unlink(path.c_str());
    }

    const bool stream = kind == LocalSocketKind::Stream;
    const int fd =
        ::socket(AF_UNIX, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    // A datagram has no peer to ask: every one then carries its sender's credentials.
    if (!stream && ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        ::close(fd);
        return -1;
    }
    // Owner-only from its creation: no moment in which another user could connect.
    const mode_t old = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || (stream && ::listen(fd, 16) != 0)) {
        if (bound == 0) ::unlink(path.c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

void CloseLocalSocket(int fd, const std::string& path) {
    if (fd < 0) return;
    ::close(fd);
    ::unlink(path.c_str());
}

int AcceptLocalPeer(int listener) {
    if (listener < 0) return -1;
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return -1;  // nothing waits now (or no descriptor left: try later)
        }
        if (PeerIsThisUser(fd)) return fd;
        ::close(fd);
    }
}

LocalConnect ConnectLocalStream(const std::string& path, int& fd) {
    fd = -1;
    sockaddr_un address{};
    if (!FillAddress(path, address)) return LocalConnect::NobodyListens;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return LocalConnect::NobodyListens;
    int rc;
    do {
        rc = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(socket);
        return LocalConnect::NobodyListens;
    }
    if (!PeerIsThisUser(socket)) {
        ::close(socket);
        return LocalConnect::OtherUser;
    }
    fd = socket;
    return LocalConnect::Connected;
}

bool SendLocalDatagram(const std::string& path, std::string_view bytes) {
    sockaddr_un address{};
    if (!FillAddress(path, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A full queue means the one listening is busy; it will not be waited for.
    const ssize_t sent = ::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return sent == static_cast<ssize_t>(bytes.size());
}

LocalDatagram ReceiveLocalDatagram(int fd, char* buffer, std::size_t size, std::size_t& length) {
    length = 0;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec io{buffer, size};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = ::recvmsg(fd, &message, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return LocalDatagram::None;

    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_CREDENTIALS ||
        (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        return LocalDatagram::Dropped;
    }
    ucred sender{};
    std::memcpy(&sender, CMSG_DATA(header), sizeof sender);
    if (sender.uid != ::geteuid()) return LocalDatagram::Dropped;
    length = static_cast<std::size_t>(n);
    return LocalDatagram::FromThisUser;
}

}  // namespace vel
