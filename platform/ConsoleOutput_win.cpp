#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/ConsoleOutput.h"

namespace vel {

namespace {

bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

// UTF-16 of UTF-8 text; bytes that are not UTF-8 become U+FFFD.
std::wstring Utf16(std::string_view text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    }
    return wide;
}

bool Write(DWORD which, std::string_view text) {
    const HANDLE h = GetStdHandle(which);
    if (h == INVALID_HANDLE_VALUE || h == nullptr) return text.empty();
    if (IsConsole(h)) {
        // The console shows UTF-16 whatever its code page.
        const std::wstring wide = Utf16(text);
        std::size_t done = 0;
        while (done < wide.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            DWORD written = 0;
            if (!WriteConsoleW(h, wide.data() + done, chunk, &written, nullptr) || written == 0) {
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
        if (!WriteFile(h, text.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

ConsoleOutput::ConsoleOutput() {
    // For a console that shows the bytes of another program this one starts, or of a
    // write that does not go through WriteConsoleW.
    const UINT before = GetConsoleOutputCP();
    if (before != 0 && before != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) savedCodePage_ = before;
}

ConsoleOutput::~ConsoleOutput() {
    if (savedCodePage_ != 0) SetConsoleOutputCP(savedCodePage_);
}

bool ConsoleOutput::Out(std::string_view text) {
    return Write(STD_OUTPUT_HANDLE, text);
}

bool ConsoleOutput::Err(std::string_view text) {
    return Write(STD_ERROR_HANDLE, text);
}

}  // namespace vel
