/*
 * Takes the lock by opening its file and trying flock without waiting; fd_ then keeps the
 * descriptor open, since closing it is what lets go.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/DataFolderLock.h"

namespace vel {

namespace {

int OpenNoLink(const std::string& path, int flags) {
    int fd;
    do {
        // Without O_CLOEXEC a started program would inherit the descriptor and could keep the lock
        // after this copy ended.
        fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

DataFolderLock::DataFolderLock(const std::string& dir) {
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += kDataFolderLockName;

    int fd = OpenNoLink(path, O_RDWR | O_CREAT);
    // An earlier run's file that takes no write (a read-only medium) still locks: a
    // lock needs no write access.
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = OpenNoLink(path, O_RDONLY);
    if (fd < 0) return;

    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        outcome_ = Outcome::Held;
        return;
    }
    // Other errors leave the outcome at Unavailable.
    if (errno == EWOULDBLOCK) outcome_ = Outcome::HeldByAnother;
    ::close(fd);
}

DataFolderLock::~DataFolderLock() {
    Release();
}

void DataFolderLock::Release() {
    if (fd_ >= 0) ::close(fd_);
    // With -1 the destructor can call this again without closing a descriptor number since reused.
    fd_ = -1;
}

}  // namespace vel
