/*
 * Converts text in two calls each way, the first to measure and the second to fill a string of
 * that size.
 */
#pragma once
// UTF-8 <-> UTF-16 for the Win32 files of this folder only. Bytes that are not UTF-8
// become U+FFFD.

#include <windows.h>

#include <string>
#include <string_view>

namespace vel {

inline std::wstring Widen(std::string_view text) {
    // The system call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    // The length is passed in, so no closing zero is counted and zeros inside the text survive.
    // The two UTF-8 bytes of "é" give n = 1.
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    }
    return wide;
}

inline std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) return {};
    // For UTF-8 the last two arguments, the default character and its flag, must be null.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                            nullptr, nullptr);
    }
    return text;
}

}  // namespace vel
