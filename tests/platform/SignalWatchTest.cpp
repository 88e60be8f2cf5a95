// The end-of-program signals reach the event loop through the watch's pipe; a second
// one while the first is answered ends the process at once.

#include "platform/SignalWatch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/ChildProcess.h"

namespace vel {
namespace {

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

TEST(SignalWatchTest, EachSignalArrivesAsABitToReadAndTheProcessGoesOn) {
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        const int status = test::RunInChild([signo] {
            SignalWatch watch;
            if (watch.ReadFd() < 0) return 2;
            if (Readable(watch.ReadFd()) || watch.Take() != 0) return 3;
            ::raise(signo);
            if (!Readable(watch.ReadFd())) return 4;
            if (watch.Take() != signo) return 5;
            return Readable(watch.ReadFd()) ? 6 : 0;
        });
        EXPECT_EQ(status, 0) << signo;
    }
}

TEST(SignalWatchTest, ASecondSignalEndsTheProcessAtOnce) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SignalWatch watch;
        ::raise(SIGTERM);  // the first: answered by the loop, which here never comes
        ::raise(SIGINT);   // the second: the default action of SIGINT
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}

TEST(SignalWatchTest, TheEarlierHandlersComeBackAfterward) {
    const int status = test::RunInChild([] {
        { SignalWatch watch; }
        struct sigaction now {};
        ::sigaction(SIGTERM, nullptr, &now);
        return now.sa_handler == SIG_DFL ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vel
