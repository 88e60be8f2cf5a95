/*
 * Turns Windows error codes into short sentences for the user. SystemReasonFor asks for the file's
 * attributes when access was denied and otherwise hands over to SystemReason, where a table
 * answers the common codes and FormatMessageW the rest. LastSystemError gives the code out as an
 * int, and the table casts it back to DWORD for its comparisons.
 */
#include <windows.h>

#include "platform/SystemReason.h"
#include "platform/WinPath.h"

namespace vel {

int LastSystemError() {
    return static_cast<int>(GetLastError());
}

void ClearLastSystemError() {
    SetLastError(0);
}

std::string SystemReason(int code) {
    switch (static_cast<DWORD>(code)) {
        case 0:
            return {};
        case ERROR_ACCESS_DENIED:
            return kReasonAccessDenied;
        case ERROR_WRITE_PROTECT:
            return "The disk is read-only";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return kReasonDiskFull;
        case ERROR_FILE_TOO_LARGE:
            return LargerThanReason("the system allows");
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return "No such file or folder";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return kReasonLocked;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return "The name is not allowed";
        case ERROR_FILENAME_EXCED_RANGE:
            return "The name is too long";
        case ERROR_CANT_ACCESS_FILE:
            return kReasonNotAFile;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "Out of memory";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "Too many files are open";
        default:
            break;
    }
    // Anything rarer: the system's own words, in English where it has them.
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allots the text and stores its address in text, hence the
    // cast of a pointer to the pointer. IGNORE_INSERTS leaves marks such as %1 alone, since no
    // arguments are given for them.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Copied out before LocalFree releases the system's buffer; a failed call has n at 0 and gives
    // an empty string.
    std::wstring words = n && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    // A message that ends in a full stop, CR and LF loses all three, so it reads like the table's
    // sentences, which have no full stop.
    while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' ||
                              words.back() == L' ' || words.back() == L'.')) {
        words.pop_back();
    }
    return words.empty() ? "Error " + std::to_string(code) : Narrow(words);
}

std::string SystemReasonFor(const std::string& path, int code) {
    if (static_cast<DWORD>(code) == ERROR_ACCESS_DENIED) {
        // Windows refuses a folder where a file was wanted as it refuses access.
        const DWORD attributes = GetFileAttributesW(Win32Path(path).c_str());
        // INVALID_FILE_ATTRIBUTES has every bit set, so it is ruled out before a single bit is
        // tested. The folder test comes first because a folder can carry the read-only mark as
        // well.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return "It is a folder";
        }
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            return kReasonReadOnlyFile;
        }
    }
    return SystemReason(code);
}

}  // namespace vel
