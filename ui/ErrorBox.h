#pragma once
// No exception may cross Qt's signal and event machinery: every handler that Qt
// calls runs through Guarded(), which shows the error box and ends the event there.

#include <exception>
#include <string>
#include <utility>

class QWidget;

namespace vel {

// The message with "." added to each line whose last character sorts after ".".
std::string ErrorBoxText(const std::string& message);

// Stop icon, caption "Veltrum", OK. Modal; returns when the user closes it.
void ShowErrorBox(const std::string& message, QWidget* parent = nullptr);

// What the box says for an exception: its message, and below it on a line of its own
// the file and the system's reason where the failure carries them; "Out of memory" for
// an allocation that failed (a huge file, say) rather than the library's "std::bad_alloc".
std::string ExceptionMessage(const std::exception& e);

template <class Handler>
void Guarded(Handler&& handler, QWidget* parent = nullptr) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        ShowErrorBox(ExceptionMessage(e), parent);
    } catch (...) {
        ShowErrorBox("Unknown error", parent);
    }
}

}  // namespace vel
