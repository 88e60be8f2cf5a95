#include <windows.h>

#include <string>

#include "platform/ShowRequest.h"

namespace vel {

namespace {

// Local\: the user's own logon session; the default security of the event lets
// only this user (and the system) signal it. dir, when given (tests), names an
// event of its own beside the program's.
std::wstring EventName(const std::string& dir) {
    std::wstring name = L"Local\\VeltrumShowWindow";
    if (!dir.empty()) name += L"-";
    for (char c : dir) name += c == '\\' ? L'_' : wchar_t(static_cast<unsigned char>(c));
    return name;
}

}  // namespace

ShowRequestChannel::ShowRequestChannel(const std::string& dir) {
    // Auto-reset: each wait that sees it signalled takes the request.
    HANDLE event = ::CreateEventW(nullptr, FALSE, FALSE, EventName(dir).c_str());
    if (!event) return;
    // We hold the instance marker, so an object of that name is not ours: someone
    // made it first, perhaps manual-reset and signalled for good, which a wait would
    // never take. Without a channel the copy runs on and no request reaches it.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(event);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(event);
}

ShowRequestChannel::~ShowRequestChannel() {
    if (handle_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool ShowRequestChannel::TakeRequests() {
    if (handle_ == kNone) return false;
    // The event carries nothing but the one request; the wait that woke us took it,
    // and the reset makes sure of that.
    ::ResetEvent(reinterpret_cast<HANDLE>(handle_));
    return true;
}

bool SendShowRequest(const std::string& dir) {
    HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(dir).c_str());
    if (!event) return false;
    const bool done = ::SetEvent(event) != 0;
    ::CloseHandle(event);
    return done;
}

}  // namespace vel
