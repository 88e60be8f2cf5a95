#include "tests/core/CoreTestSupport.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <stdexcept>

namespace vel::test {

namespace {

void AppendLittleEndian(std::string& out, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

}  // namespace

std::string RecordBytes(const std::vector<TSession>& sessions) {
    std::string out;
    for (const TSession& s : sessions) {
        AppendLittleEndian(out, s.SessionBegin);
        AppendLittleEndian(out, s.SessionLength);
    }
    return out;
}

ChildLock::ChildLock(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
    if (pipe(release) != 0) throw std::runtime_error("pipe failed");
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
        close(ready[0]);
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
    release_ = release[1];
    char status = 'n';
    const bool got = read(ready[0], &status, 1) == 1;
    close(ready[0]);
    if (!got || status != 'y') {
        close(release_);
        waitpid(child_, nullptr, 0);
        throw std::runtime_error("the child could not lock " + path);
    }
}

ChildLock::~ChildLock() {
    close(release_);
    waitpid(child_, nullptr, 0);
}

}  // namespace vel::test
