#pragma once
// The look every window shares: "MS Sans Serif" at 11 px where installed, the
// system's sans font otherwise; the button-face background.

#include <QString>

class QDialog;
class QFont;
class QMargins;
class QWidget;

namespace vel {

QFont FormFont();

// Names a control after its role and puts it at its place in the client area.
template <class Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// Font, button-face colour, the keyboard's shared behaviour (KeyboardAccess.h).
void ApplyFormStyle(QWidget* window);

// Centres the window's frame on its screen. Until the window has been shown the
// window manager has not told its frame: the frame of another window already up
// stands in for it, and the window is centred again once its own frame is known.
void CentreOnScreen(QWidget* window);

// What the window manager adds around the window; while that is not known (before
// the first showing) another window's frame, or null margins when none is known.
QMargins KnownFrameMargins(const QWidget& window);

// Runs a modal window to its own parent window only, so the tray icon still
// answers while it waits; without a parent it blocks the whole program.
int ExecModal(QDialog& dialog);

}  // namespace vel
