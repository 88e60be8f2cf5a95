#pragma once
// What every window offers the keyboard beyond Qt's own: Enter on a focused push
// button presses it, as Space does (the main window's buttons are no dialog's
// default buttons, so Qt leaves Enter to them unused), and the focused control
// shows its focus from the window's first showing on, not only after a Tab: a
// focused push button, and the focused item of a list or grid, get a dotted frame
// (ProgramStyle.h; the first call installs that style).

class QWidget;

namespace vel {

// For a top-level window, before it is shown; more than one call does no harm.
// The first call sets this up for the whole program: from then on every window
// and dialog, also one that never calls it (a message box), behaves so.
void ApplyKeyboardAccess(QWidget* window);

}  // namespace vel
