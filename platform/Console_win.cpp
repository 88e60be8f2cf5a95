#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Console.h"
#include "platform/WinText.h"

namespace vel {

namespace {

// The handle of a standard stream; null when it leads nowhere.
HANDLE StdStream(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    return ::GetConsoleMode(h, &mode) != 0;
}

bool Write(DWORD which, std::string_view text) {
    ::SetLastError(0);
    const HANDLE h = StdStream(which);
    if (!h) return text.empty();
    if (IsConsole(h)) {
        // The console shows UTF-16 whatever its code page.
        const std::wstring wide = Widen(text);
        std::size_t done = 0;
        while (done < wide.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            DWORD written = 0;
            if (!::WriteConsoleW(h, wide.data() + done, chunk, &written, nullptr) || written == 0) {
                return false;
            }
            done += written;
        }
        return true;
    }
    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(h, text.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

void UseParentConsole() {
    const bool out = StdStream(STD_OUTPUT_HANDLE) == nullptr;
    const bool err = StdStream(STD_ERROR_HANDLE) == nullptr;
    if (!out && !err) return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (out) std::freopen("CONOUT$", "w", stdout);
    if (err) std::freopen("CONOUT$", "w", stderr);
}

ConsoleOutput::ConsoleOutput() {
    // For a console that shows the bytes of another program this one starts, or of a
    // write that does not go through WriteConsoleW.
    const UINT before = ::GetConsoleOutputCP();
    if (before != 0 && before != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) savedCodePage_ = before;
}

ConsoleOutput::~ConsoleOutput() {
    if (savedCodePage_ != 0) ::SetConsoleOutputCP(savedCodePage_);
}

bool ConsoleOutput::Out(std::string_view text) {
    return Write(STD_OUTPUT_HANDLE, text);
}

bool ConsoleOutput::Err(std::string_view text) {
    return Write(STD_ERROR_HANDLE, text);
}

}  // namespace vel
