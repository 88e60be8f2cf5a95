/*
 * Holds a file with flock, which belongs to the open descriptor and ends when the destructor
 * closes it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/HeldFile.h"

namespace vel::test {

struct HeldFile::Holder {
    int fd = -1;
};

HeldFile::HeldFile(const std::string& path) : holder_(std::make_unique<Holder>()) {
    holder_->fd = ::open(path.c_str(), O_RDONLY);
    if (holder_->fd < 0 || ::flock(holder_->fd, LOCK_EX | LOCK_NB) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        if (holder_->fd >= 0) ::close(holder_->fd);
        throw std::runtime_error("cannot hold " + path);
    }
}

HeldFile::~HeldFile() {
    ::close(holder_->fd);
}

}  // namespace vel::test
