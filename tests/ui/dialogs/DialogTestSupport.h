#pragma once
// Driving modal dialogs from a test: the test's steps run inside the dialog's own
// modal loop, and message boxes that open meanwhile are recorded and closed.

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>
#include <ostream>
#include <vector>

// So that failures show texts, not bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class QDialog;
class QWidget;

namespace vel::test {

struct SeenBox {
    QString name;  // objectName: ErrorBox, WarningBox, ConfirmBox
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// While it lives, every message box that becomes the active modal window is
// recorded and closed with its OK button (or Esc), from the box's own loop.
class BoxCloser {
public:
    BoxCloser();
    const std::vector<SeenBox>& Boxes() const { return boxes_; }
    // The one box seen since the last call, or a failure.
    SeenBox TakeOnly();

private:
    QTimer timer_;
    std::vector<SeenBox> boxes_;
};

// Calls show(), which runs the dialog's modal loop; once the dialog is up and
// active, steps() runs inside that loop. A dialog still open after the steps is
// a failure and is closed by its close box, so no test hangs. Returns show()'s value.
int RunModal(QDialog& dialog, const std::function<int()>& show, const std::function<void()>& steps);

// Shows a window and makes it the active one, so focus and keys reach it.
void ShowActive(QWidget& window);

// Minimises the window and restores it, as a user does with the window manager's
// buttons; Qt then shows it again by a spontaneous show event.
void MinimiseAndRestore(QWidget& window);

// Lets queued work (zero-time timers, posted events) run.
void Settle();

// Types each character as a key press; beyond ASCII as a key that carries the text.
void KeyClicks(QWidget* widget, const QString& text);

// Replaces the edit's text by typing, as a user who selects all first.
void TypeOver(QWidget* edit, const QString& text);

}  // namespace vel::test
