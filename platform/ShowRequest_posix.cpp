#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/RuntimeFolder.h"
#include "platform/ShowRequest.h"

namespace vel {

namespace {

constexpr char kRequest[] = "show";
constexpr const char* kSocketName = "veltrum-show";
// A flood is read in bounded rounds so the window stays responsive.
constexpr int kMostPerRound = 64;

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

}  // namespace

ShowRequestChannel::ShowRequestChannel(const std::string& dir) {
    const std::string path = SocketPath(dir);
    sockaddr_un address{};
    if (!FillAddress(path, address)) return;

    // A socket left by a copy that crashed: ours, and we hold the marker. Anything
    // else of that name (a link, a file) is left alone and the bind fails.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid()) {
        ::unlink(path.c_str());
    }

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int on = 1;
    // Every datagram then carries its sender's credentials, told by the kernel.
    if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        ::close(fd);
        return;
    }
    const mode_t old = ::umask(077);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0) {
        ::close(fd);
        return;
    }
    handle_ = fd;
    path_ = path;
}

ShowRequestChannel::~ShowRequestChannel() {
    if (handle_ == kNone) return;
    ::close(static_cast<int>(handle_));
    ::unlink(path_.c_str());
}

bool ShowRequestChannel::TakeRequests() {
    if (handle_ == kNone) return false;
    bool show = false;
    for (int i = 0; i < kMostPerRound; ++i) {
        char data[16];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec io{data, sizeof data};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(static_cast<int>(handle_), &message, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;  // nothing more now
        }
        const cmsghdr* header = CMSG_FIRSTHDR(&message);
        if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_CREDENTIALS ||
            (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
            continue;
        }
        ucred sender{};
        std::memcpy(&sender, CMSG_DATA(header), sizeof sender);
        if (sender.uid != ::geteuid()) continue;
        if (n == static_cast<ssize_t>(sizeof kRequest - 1) &&
            std::memcmp(data, kRequest, sizeof kRequest - 1) == 0) {
            show = true;
        }
    }
    return show;
}

bool SendShowRequest(const std::string& dir) {
    sockaddr_un address{};
    if (!FillAddress(SocketPath(dir), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A full queue means the running copy is busy; it will not be waited for.
    const ssize_t sent = ::sendto(fd, kRequest, sizeof kRequest - 1, MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return sent == static_cast<ssize_t>(sizeof kRequest - 1);
}

}  // namespace vel
