/*
 * Turns errno values into short sentences for the user. SystemReasonFor looks at the file itself
 * when the code is EACCES and otherwise hands over to SystemReason, whose table answers the common
 * codes and leaves the rest to strerror_r. The code travels by value, so the lstat on the way may
 * change errno without changing the answer.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/SystemReason.h"

namespace vel {

int LastSystemError() {
    return errno;
}

void ClearLastSystemError() {
    errno = 0;
}

std::string SystemReason(int code) {
    switch (code) {
        case 0:
            return {};
        case EACCES:
        case EPERM:
            return kReasonAccessDenied;
        case EROFS:
            return "The disk is read-only";
        case ENOSPC:
            return kReasonDiskFull;
        case EDQUOT:
            return "The disk quota is used up";
        case EFBIG:
            return LargerThanReason("the system allows");
        case ENOENT:
            return "No such file or folder";
        case ENOTDIR:
            return "A part of the path is not a folder";
        case EISDIR:
            return "It is a folder";
        case ELOOP:
            return "It is a symbolic link";
        // What a non-blocking lock attempt reports while another holder has the lock.
        case EWOULDBLOCK:
            return kReasonLocked;
        case ENAMETOOLONG:
            return "The name is too long";
        case EIO:
            return "The disk reported an error";
        case EMFILE:
        case ENFILE:
            return "Too many files are open";
        case ENOMEM:
            return "Out of memory";
        case EBUSY:
        case ETXTBSY:
            return "The file is in use";
        case ENXIO:
        case ENODEV:
            return kReasonNotAFile;
        default:
            break;
    }
    // Anything rarer: the system's own words.
    char buffer[256] = {};
    // This form of strerror_r returns the text, which may lie outside buffer, so only the returned
    // pointer is used.
    const char* text = ::strerror_r(code, buffer, sizeof buffer);
    return text ? std::string(text) : "Error " + std::to_string(code);
}

std::string SystemReasonFor(const std::string& path, int code) {
    if (code == EACCES) {
        // Our own file without write permission: the user can change that.
        struct stat st {};
        // lstat does not follow a link, so a link never counts as read-only here. Our own file
        // with mode 0444 gives the read-only words; with 0644 the refusal has another cause and
        // stays "Access denied".
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & S_IWUSR) == 0) {
            return kReasonReadOnlyFile;
        }
    }
    return SystemReason(code);
}

}  // namespace vel
