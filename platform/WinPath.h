#pragma once
// Paths for the Win32 calls of this folder's *_win.cpp files only.

#include "platform/WinText.h"

namespace vel {

// The path in the "\\?\" form, made whole first (relative parts, "." and "..", "/"
// resolved as Windows resolves them), so that folders and names longer than
// MAX_PATH work everywhere. A path that Windows maps to a device, or that cannot
// be made whole, is left as given.
inline std::wstring Win32Path(const std::string& path) {
    std::wstring wide = Widen(path);
    if (wide.empty() || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return wide;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return wide;
    full.resize(n);
    if (full.rfind(L"\\\\.\\", 0) == 0) return wide;
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
    return wide;
}

// The path without its "\\?\" or "\\?\UNC\" prefix, as people and other programs write it.
inline std::wstring WithoutLongPrefix(const std::wstring& path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
    if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// A reparse point that names another place (symbolic link, junction or mount point,
// and the other "name surrogate" kinds). Files kept by a sync client or a
// deduplicating volume carry other tags: they are ordinary files for us.
inline bool IsLinkReparseTag(DWORD tag) {
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT ||
           IsReparseTagNameSurrogate(tag);
}

}  // namespace vel
