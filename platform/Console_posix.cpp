#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/Console.h"

namespace vel {

namespace {

// SIGPIPE held back for one write and a raised one taken away unseen, so that a
// reader gone away is a write that fails with EPIPE and the caller can say so.
// Held for this thread alone: the disposition, which a started program would
// inherit, stays as it is.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        // One raised before is not ours to take.
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~PipeSignalHeld() {
        const int reason = errno;
        sigset_t pending;
        sigpending(&pending);
        if (!alreadyPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
        errno = reason;
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t before_;
    bool alreadyPending_ = false;
};

bool WriteAll(std::FILE* stream, std::string_view text) {
    const PipeSignalHeld held;
    errno = 0;
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

}  // namespace

void UseParentConsole() {}

ConsoleOutput::ConsoleOutput() = default;
ConsoleOutput::~ConsoleOutput() = default;

bool ConsoleOutput::Out(std::string_view text) {
    return WriteAll(stdout, text);
}

bool ConsoleOutput::Err(std::string_view text) {
    return WriteAll(stderr, text);
}

}  // namespace vel
