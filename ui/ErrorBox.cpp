/*
 * Turns messages and exceptions into the text of a modal error box, which Guarded shows when a
 * handler throws.
 */
#include "ui/ErrorBox.h"

#include <QMessageBox>
#include <new>

#include "ui/KeyboardAccess.h"
#include "ui/WindowStyle.h"

namespace vel {

std::string ErrorBoxText(const std::string& message) {
    // "Disk full" gains a full stop, while "!" and ")" sort below "." and stay last. The cast
    // keeps the bytes of a non-ASCII letter from comparing as negative.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::string ExceptionMessage(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "Out of memory";
    return e.what();
}

void ShowErrorBox(const std::string& message, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Veltrum"),
                    QString::fromStdString(ErrorBoxText(message)), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    ApplyKeyboardAccess(&box);
    box.setTextFormat(Qt::PlainText);  // names are the user's text, never markup
    ExecModal(box);
}

}  // namespace vel
