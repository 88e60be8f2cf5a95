#pragma once
// The look every window shares: "MS Sans Serif" at 11 px where installed, the
// system's sans font otherwise; the button-face background.

class QFont;
class QWidget;

namespace vel {

QFont FormFont();

// Font, button-face colour; for dialogs also centred on the screen at their next showing.
void ApplyFormStyle(QWidget* window);
void CentreOnScreen(QWidget* window);

}  // namespace vel
