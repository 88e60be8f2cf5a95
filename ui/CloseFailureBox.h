#pragma once
// The box of a close whose save failed: it never traps the user in a window that
// cannot be closed.

#include <string>

class QWidget;

namespace vel {

// What the box says: the failure as the error box gives it, and the choice.
std::string CloseFailureText(const std::string& message);

// Stop icon, caption "Veltrum", the failure (message, file and reason), and two
// buttons: "&Quit without saving" and "&Stay" (the default, also Esc). True only when
// the user chose to quit.
bool AskQuitWithoutSaving(const std::string& message, QWidget* parent);

}  // namespace vel
