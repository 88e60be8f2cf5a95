#include "platform/RecordText.h"

#include <cwchar>

#include "platform/WinText.h"

namespace vel {

namespace {

bool IsAscii(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

bool IsUtf8(std::string_view bytes) {
    return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                                static_cast<int>(bytes.size()), nullptr, 0) > 0;
}

std::wstring FromCodePage(UINT codePage, std::string_view bytes) {
    if (bytes.empty()) return {};
    const int n =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) {
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                            n);
    }
    return wide;
}

// One character (a surrogate pair stays whole) in the code page; false when the
// code page has no exact form for it.
bool ToCodePage(UINT codePage, std::wstring_view character, std::string& out) {
    BOOL usedDefault = FALSE;
    char bytes[8];
    const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, character.data(),
                                      static_cast<int>(character.size()), bytes, sizeof bytes,
                                      nullptr, codePage == CP_UTF8 ? nullptr : &usedDefault);
    if (n <= 0 || usedDefault) return false;
    out.assign(bytes, static_cast<std::size_t>(n));
    return true;
}

// The name in the code page, whole characters only, at most maxBytes; false when
// some character has no exact form there.
bool Encode(UINT codePage, const std::wstring& wide, std::size_t maxBytes, std::string& out) {
    out.clear();
    std::string one;
    for (std::size_t i = 0; i < wide.size();) {
        const std::size_t length = IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() ? 2 : 1;
        if (!ToCodePage(codePage, std::wstring_view(wide).substr(i, length), one)) return false;
        if (out.size() + one.size() > maxBytes) break;
        out += one;
        i += length;
    }
    return true;
}

// The system's code page, which the earlier program wrote names in. Not CP_ACP:
// under this program's manifest the process's own code page is UTF-8.
UINT SystemCodePage() {
    static const UINT codePage = [] {
        wchar_t text[16] = {};
        DWORD size = sizeof text - sizeof(wchar_t);
        if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage",
                         L"ACP", RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
            return static_cast<UINT>(CP_ACP);
        }
        const unsigned long number = std::wcstoul(text, nullptr, 10);
        return number > 0 && number < 65536 && IsValidCodePage(static_cast<UINT>(number))
                   ? static_cast<UINT>(number)
                   : static_cast<UINT>(CP_ACP);
    }();
    return codePage;
}

}  // namespace

std::string NameToRecordText(const std::string& name, std::size_t maxBytes) {
    const std::wstring wide = Widen(name);
    std::string stored;
    // Exact characters only (no best fit), so the bytes read back as the name.
    if (Encode(SystemCodePage(), wide, maxBytes, stored) && (IsAscii(stored) || !IsUtf8(stored))) {
        return stored;
    }
    Encode(CP_UTF8, wide, maxBytes, stored);
    return stored;
}

std::string NameFromRecordText(std::string_view bytes) {
    if (IsUtf8(bytes)) return std::string(bytes);
    return Narrow(FromCodePage(SystemCodePage(), bytes));
}

}  // namespace vel
