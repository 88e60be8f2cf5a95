#include <windows.h>

#include "platform/InstanceMarker.h"

namespace vel {

// A named mapping backed by the paging file; only its name matters, it is never mapped.
InstanceMarker::InstanceMarker(const std::string& name, const std::string& /*dir*/) {
    handle_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, name.c_str());
    alreadyExisted_ = GetLastError() == ERROR_ALREADY_EXISTS;
}

InstanceMarker::~InstanceMarker() {
    Release();
}

void InstanceMarker::Release() {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
}

}  // namespace vel
