/*
 * Forks children for tests and turns their end into one int. The constructor returns after the
 * child's setUp has run, and Finish releases the child and collects its status; RunInChild does it
 * all in one call.
 */
#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace vel::test {

namespace {

int WaitFor(pid_t pid) {
    int status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(pid, &status, 0);
    } while (rc < 0 && errno == EINTR);
    // A child killed by a signal gives -1; an exit status keeps only the low 8 bits.
    return rc == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child never returns into the test runner, even when the body throws.
int Guarded(const std::function<int()>& body) {
    try {
        return body();
    } catch (...) {
        return 99;
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::function<int()>& setUp) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::close(ready[0]);
        ::close(go[1]);
        // The byte is sent whatever setUp returned, so a failed setUp shows only in Finish.
        const int result = Guarded(setUp);
        char byte = 'r';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(go[0], &byte, 1);  // returns when the parent writes or closes
        ::_exit(result);
    }
    ::close(ready[1]);
    ::close(go[0]);
    goFd_ = go[1];
    char byte;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
}

ChildProcess::~ChildProcess() {
    Finish();
}

int ChildProcess::Finish() {
    if (pid_ > 0) {
        ::close(goFd_);
        // Closing goFd_ first ends the child's read; waiting before that would hang.
        status_ = WaitFor(pid_);
        // A second Finish, or the destructor after it, returns the stored status.
        pid_ = -1;
    }
    return status_;
}

int RunInChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) ::_exit(Guarded(body));
    return WaitFor(pid);
}

}  // namespace vel::test
