#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Errors.h"
#include "platform/SharedRead.h"
#include "platform/SystemReason.h"

namespace vel {

void ReadFileShared(const std::string& path, const std::function<char*(std::size_t)>& destination) {
    int fd;
    do {
        // No flock: the running program's save takes an exclusive lock without waiting,
        // and any lock held here, even a shared one, would make that save fail.
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw EFOpenError(path, SystemReasonFor(path, errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) throw EFOpenError(path, SystemReason(errno));
    if (!S_ISREG(st.st_mode)) throw EFOpenError(path, kReasonNotAFile);
    const std::size_t total = static_cast<std::size_t>(st.st_size);
    char* bytes = destination(total);
    std::size_t done = 0;
    while (done < total) {
        const ssize_t n = ::read(fd, bytes + done, total - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EReadError(path, n == 0 ? kReasonShrank : SystemReason(errno));
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace vel
