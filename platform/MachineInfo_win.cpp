/*
 * Takes random bytes from the system's preferred CNG generator and the computer's name as UTF-16,
 * narrowed for callers.
 */
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include "platform/MachineInfo.h"
#include "platform/WinText.h"

namespace vel {

bool FillRandom(unsigned char* bytes, std::size_t count) {
    // The null algorithm handle is valid only together with this flag; status 0 is success.
    return count == 0 || BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count),
                                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size)) return {};
    return Narrow(std::wstring(name, size));
}

}  // namespace vel
