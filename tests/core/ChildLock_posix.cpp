/*
 * Forks a child that takes an exclusive flock and reports the outcome as one byte through a pipe.
 * The constructor waits for that byte, so the lock is held once it returns. The destructor closes
 * a second pipe's write end, which ends the child and its lock, and then reaps it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/core/CoreTestSupport.h"

namespace vel::test {

struct ChildLock::Holder {
    pid_t child = -1;
    int release = -1;  // write end; closing it lets the child go
};

ChildLock::ChildLock(const std::string& path) : holder_(std::make_unique<Holder>()) {
    int ready[2], release[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    if (pipe(release) != 0) throw std::runtime_error("pipe failed");
    holder_->child = fork();
    if (holder_->child < 0) throw std::runtime_error("fork failed");
    if (holder_->child == 0) {
        close(ready[0]);
        // The child must drop its own copy of the write end: while that stayed open, its read
        // below would never see end of file and waitpid would hang.
        close(release[1]);
        const int fd = open(path.c_str(), O_RDONLY);
        const char status = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
        if (write(ready[1], &status, 1) != 1) _exit(2);
        char ignored;
        while (read(release[0], &ignored, 1) > 0) {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    holder_->release = release[1];
    char status = 'n';
    const bool got = read(ready[0], &status, 1) == 1;
    close(ready[0]);
    if (!got || status != 'y') {
        close(holder_->release);
        waitpid(holder_->child, nullptr, 0);
        throw std::runtime_error("the child could not lock " + path);
    }
}

ChildLock::~ChildLock() {
    close(holder_->release);
    waitpid(holder_->child, nullptr, 0);
}

}  // namespace vel::test
