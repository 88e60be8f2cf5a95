/*
 * Waits with poll until the descriptor has input or is hung up; a timeout and a poll error both
 * count as not ready.
 */
#include <poll.h>

#include "tests/support/CommandExchange.h"

namespace vel::test {

bool WaitReady(std::intptr_t handle, int waitMs) {
    pollfd ready{static_cast<int>(handle), POLLIN, 0};
    return ::poll(&ready, 1, waitMs) > 0;
}

}  // namespace vel::test
