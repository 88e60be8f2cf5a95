#pragma once
// What the time records ask of the window that shows them. The main window
// implements it; tests record the calls.

#include <string>

namespace vel {

class TimeRecordsView {
public:
    virtual ~TimeRecordsView() = default;
    virtual void UpdateInfo() = 0;       // status panel
    virtual void UpdateButtons() = 0;    // control states
    virtual void FillSessionGrid() = 0;  // the whole grid
    // A tick changed the length of session index only: refresh that row, select
    // grid row index + 1 and scroll it into view.
    virtual void ShowTickedSession(int index) = 0;
    // The project opened without the notes of its notes file; message says why
    // and where the file is now, in words for the user.
    virtual void NotesLeftOut(const std::string& message) { (void)message; }
    // The note of session index changed (not by the window's own dialog): refresh
    // what shows it.
    virtual void NoteChanged(int index) { (void)index; }
};

}  // namespace vel
