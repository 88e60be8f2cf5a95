/*
 * Holds a file through an open handle: the constructor turns the UTF-8 path into UTF-16 and opens
 * it, and the destructor's close lets others in again.
 */
#include <windows.h>

#include <stdexcept>

#include "tests/support/HeldFile.h"

namespace vel::test {

struct HeldFile::Holder {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

HeldFile::HeldFile(const std::string& path) : holder_(std::make_unique<Holder>()) {
    // Length -1 makes the count include the terminating zero: "a.txt" gives 6.
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), n);
    // Share mode 0 shuts out every other open, this process's own included.
    holder_->handle = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    if (holder_->handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
}

HeldFile::~HeldFile() {
    CloseHandle(holder_->handle);
}

}  // namespace vel::test
