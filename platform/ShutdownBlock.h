#pragma once
// Why the program holds up the end of the user's session, told to the system while it
// saves. Windows lists the reason beside the program on its shut-down screen
// (ShutdownBlockReasonCreate on the main window); elsewhere nothing is told.

#include <cstdint>
#include <string>

namespace vel {

// The reason the end of the session shows while the program writes.
inline constexpr const char* kSavingReason = "Saving your work time";

// Whether the end of the session writes the files before it may ask the close
// question (Windows, which waits for the answer, then may end the program
// regardless), or asks first (a session manager that waits as long as it takes).
bool SessionEndWritesFirst();

class ShutdownBlock {
public:
    // Tells the system reason for the window (its native handle); call it on the
    // thread that made the window.
    ShutdownBlock(std::uintptr_t window, const std::string& reason);
    // Takes the reason back.
    ~ShutdownBlock();
    ShutdownBlock(const ShutdownBlock&) = delete;
    ShutdownBlock& operator=(const ShutdownBlock&) = delete;

    // Whether the system took the reason.
    bool Shown() const { return shown_; }

private:
    std::uintptr_t window_;
    bool shown_ = false;
};

// The reason told for the window now; empty when none (or nothing can be told here).
std::string ShutdownBlockReasonOf(std::uintptr_t window);

}  // namespace vel
