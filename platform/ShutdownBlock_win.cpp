/*
 * Keeps a shut-down reason registered with Windows for as long as a ShutdownBlock lives, and reads
 * back the one a window has now.
 */
#include <windows.h>

#include "platform/ShutdownBlock.h"
#include "platform/WinText.h"

namespace vel {

bool SessionEndWritesFirst() {
    return true;
}

ShutdownBlock::ShutdownBlock(std::uintptr_t window, const std::string& reason) : window_(window) {
    shown_ = window_ != 0 &&
             ShutdownBlockReasonCreate(reinterpret_cast<HWND>(window_), Widen(reason).c_str());
}

// After a zero window or a refusal by the system there is nothing to take back.
ShutdownBlock::~ShutdownBlock() {
    if (shown_) ShutdownBlockReasonDestroy(reinterpret_cast<HWND>(window_));
}

std::string ShutdownBlockReasonOf(std::uintptr_t window) {
    const HWND hwnd = reinterpret_cast<HWND>(window);
    DWORD size = 0;
    // Without a buffer the call only reports the size needed.
    if (!ShutdownBlockReasonQuery(hwnd, nullptr, &size) || size == 0) return {};
    std::wstring text(size, L'\0');
    if (!ShutdownBlockReasonQuery(hwnd, text.data(), &size)) return {};
    // That size may count the closing zero, so the text is cut at the first one.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return Narrow(text);
}

}  // namespace vel
