/*
 * Detects another running copy through an exclusive flock on a named file. The lock lasts as long
 * as the descriptor in fd_ stays open, so a file left behind by an ended process means nothing by
 * itself.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/InstanceMarker.h"

namespace vel {

namespace {

bool IsOwnFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace

std::string UserRuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && IsOwnFolder(st)) {
        return std::string(runtime) + "/";
    }
    const std::string folder = "/tmp/veltrum-" + std::to_string(::geteuid());
    // EEXIST is fine, as the folder remains from earlier runs; the checks below then decide
    // whether it is used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
    // Someone else may have put a link or a folder of theirs there first.
    if (::lstat(folder.c_str(), &st) != 0 || !IsOwnFolder(st) || (st.st_mode & 077) != 0) {
        return "";
    }
    return folder + "/";
}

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
