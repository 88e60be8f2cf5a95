#pragma once
// The look every window shares: "MS Sans Serif" at 11 px where installed, the
// system's sans font otherwise; the button-face background.

class QDialog;
class QFont;
class QWidget;

namespace vel {

QFont FormFont();

// Font, button-face colour; for dialogs also centred on the screen at their next showing.
void ApplyFormStyle(QWidget* window);

// Centres the window's frame on its screen. Until the window has been shown the
// window manager has not told its frame: the frame of another window already up
// stands in for it, and the window is centred again once its own frame is known.
void CentreOnScreen(QWidget* window);

// Runs a modal window to its own parent window only, so the tray icon still
// answers while it waits; without a parent it blocks the whole program.
int ExecModal(QDialog& dialog);

}  // namespace vel
