#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/SignalWatch.h"

namespace vel {

namespace {

constexpr int kWatched[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler may touch: lock-free atomics and the pipe's write end.
std::atomic<int> g_writeFd{-1};
std::atomic<int> g_arrived{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction g_earlier[sizeof kWatched / sizeof kWatched[0]];

void OnSignal(int signo) {
    if (g_arrived.fetch_add(1) > 0) {
        // Asked again while the first is being answered: the user means it.
        ::signal(signo, SIG_DFL);
        ::raise(signo);
        return;
    }
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe already says that a signal came.
    [[maybe_unused]] const ssize_t n = ::write(g_writeFd.load(), &byte, 1);
    errno = saved;
}

}  // namespace

SignalWatch::SignalWatch() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readFd_ = fds[0];
    writeFd_ = fds[1];
    g_arrived.store(0);
    g_writeFd.store(writeFd_);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // The loop's own waits go on after a signal.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < sizeof kWatched / sizeof kWatched[0]; ++i) {
        ::sigaction(kWatched[i], &action, &g_earlier[i]);
    }
}

SignalWatch::~SignalWatch() {
    if (readFd_ < 0) return;
    for (std::size_t i = 0; i < sizeof kWatched / sizeof kWatched[0]; ++i) {
        ::sigaction(kWatched[i], &g_earlier[i], nullptr);
    }
    g_writeFd.store(-1);
    ::close(readFd_);
    ::close(writeFd_);
}

int SignalWatch::Take() {
    int first = 0;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(readFd_, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (first == 0) first = bytes[0];
    }
    return first;
}

}  // namespace vel
