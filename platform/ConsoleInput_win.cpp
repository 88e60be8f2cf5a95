#include <windows.h>

#include <algorithm>
#include <iterator>

#include "platform/ConsoleInput.h"
#include "platform/WinText.h"

namespace vel {

namespace {

constexpr wchar_t kEndOfInput = L'\x1A';  // Ctrl+Z, as the console's own programs take it

// Typed text, line by line as the console gives it, to Ctrl+Z or the end.
std::optional<std::string> ReadConsole(HANDLE h, std::size_t most) {
    std::wstring wide;
    // A UTF-16 unit makes at least one byte of UTF-8: more than most + 1 units are
    // more than the caller takes.
    while (wide.size() <= most) {
        wchar_t buffer[4096];
        DWORD read = 0;
        if (!::ReadConsoleW(h, buffer, static_cast<DWORD>(std::size(buffer)), &read, nullptr))
            return std::nullopt;
        if (read == 0) break;
        const std::wstring_view chunk(buffer, read);
        const std::size_t end = chunk.find(kEndOfInput);
        wide.append(chunk.substr(0, end));
        if (end != std::wstring_view::npos) break;
    }
    std::string text = Narrow(wide);
    if (text.size() > most + 1) text.resize(most + 1);
    return text;
}

std::optional<std::string> ReadBytes(HANDLE h, std::size_t most) {
    std::string text(most + 1, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD read = 0;
        if (!::ReadFile(h, text.data() + done, chunk, &read, nullptr)) {
            // A pipe whose writer has gone ends so: its end, not a fault.
            if (::GetLastError() == ERROR_BROKEN_PIPE) break;
            return std::nullopt;
        }
        if (read == 0) break;
        done += read;
    }
    text.resize(done);
    return text;
}

}  // namespace

std::optional<std::string> ReadStandardInput(std::size_t most) {
    const HANDLE h = ::GetStdHandle(STD_INPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return std::nullopt;
    DWORD mode = 0;
    if (::GetConsoleMode(h, &mode)) return ReadConsole(h, most);
    return ReadBytes(h, most);
}

}  // namespace vel
