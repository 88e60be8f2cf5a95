/*
 * Carries the show request over a local datagram socket. Sender and listener build the socket's
 * path from dir and the same name, so they meet only when both are given the same dir. A channel
 * that failed to open keeps handle_ at kNone, which the destructor and TakeRequests check before
 * they touch the socket.
 */
#include <cstring>

#include "platform/LocalSocket.h"
#include "platform/ShowRequest.h"

namespace vel {

namespace {

constexpr char kRequest[] = "show";
constexpr const char* kSocketName = "veltrum-show";
// A flood is read in bounded rounds so the window stays responsive.
constexpr int kMostPerRound = 64;

}  // namespace

ShowRequestChannel::ShowRequestChannel(const std::string& dir) {
    const std::string path = LocalSocketPath(dir, kSocketName);
    const int fd = ListenLocalSocket(path, LocalSocketKind::Datagram);
    if (fd < 0) return;
    handle_ = fd;
    path_ = path;
}

ShowRequestChannel::~ShowRequestChannel() {
    if (handle_ == kNone) return;
    CloseLocalSocket(static_cast<int>(handle_), path_);
}

bool ShowRequestChannel::TakeRequests() {
    if (handle_ == kNone) return false;
    bool show = false;
    // With 100 datagrams waiting, one call reads 64 and leaves the rest for the next; several
    // requests among them still give a single true.
    for (int i = 0; i < kMostPerRound; ++i) {
        // Roomier than the 4-byte request, so a longer message is not cut down to one that
        // matches.
        char data[16];
        std::size_t n = 0;
        const LocalDatagram got =
            ReceiveLocalDatagram(static_cast<int>(handle_), data, sizeof data, n);
        if (got == LocalDatagram::None) break;  // nothing more now
        if (got == LocalDatagram::FromThisUser && n == sizeof kRequest - 1 &&
            std::memcmp(data, kRequest, sizeof kRequest - 1) == 0) {
            show = true;
        }
    }
    return show;
}

bool SendShowRequest(const std::string& dir) {
    return SendLocalDatagram(LocalSocketPath(dir, kSocketName),
                             std::string_view(kRequest, sizeof kRequest - 1));
}

}  // namespace vel
