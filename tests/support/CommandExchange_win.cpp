/*
 * Waits until the handle is signalled; a timeout and a failed wait both count as not ready.
 */
#include <windows.h>

#include "tests/support/CommandExchange.h"

namespace vel::test {

bool WaitReady(std::intptr_t handle, int waitMs) {
    return ::WaitForSingleObject(reinterpret_cast<HANDLE>(handle), static_cast<DWORD>(waitMs)) ==
           WAIT_OBJECT_0;
}

}  // namespace vel::test
