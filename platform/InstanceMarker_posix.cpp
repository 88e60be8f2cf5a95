#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/InstanceMarker.h"
#include "platform/RuntimeFolder.h"

namespace vel {

InstanceMarker::InstanceMarker(const std::string& name, const std::string& dir) {
    std::string folder = dir.empty() ? UserRuntimeFolder() : dir;
    if (folder.empty()) return;
    if (folder.back() != '/') folder += '/';
    const std::string path = folder + name;

    int fd;
    do {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return;

    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        return;
    }
    // Only EWOULDBLOCK means that someone else holds the lock. errno is read before close, which
    // may overwrite it.
    alreadyExisted_ = errno == EWOULDBLOCK;
    ::close(fd);
}

InstanceMarker::~InstanceMarker() {
    Release();
}

void InstanceMarker::Release() {
    if (fd_ >= 0) ::close(fd_);
    // Makes a second Release harmless, such as the destructor's after an explicit call.
    fd_ = -1;
}

}  // namespace vel
