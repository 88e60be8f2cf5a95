/*
 * Takes random bytes from getrandom and the computer's name from gethostname.
 */
#include <sys/random.h>
#include <unistd.h>

#include <climits>

#include "platform/MachineInfo.h"

namespace vel {

bool FillRandom(unsigned char* bytes, std::size_t count) {
    std::size_t got = 0;
    // One call may give fewer bytes than asked; the next goes on behind them.
    while (got < count) {
        const ssize_t n = ::getrandom(bytes + got, count - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The array's last byte stays zero and ends the name.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace vel
