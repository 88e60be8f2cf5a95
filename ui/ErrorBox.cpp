/*
 * Turns an exception or a plain message into the text of a modal critical box: Guarded passes what
 * ExceptionMessage builds to ShowErrorBox, which punctuates it line by line through ErrorBoxText.
 */
#include "ui/ErrorBox.h"

#include <QMessageBox>
#include <new>

#include "platform/Errors.h"
#include "ui/KeyboardAccess.h"
#include "ui/WindowStyle.h"

namespace vel {

std::string ErrorBoxText(const std::string& message) {
    std::string text;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = message.find('\n', start);
        std::string line = message.substr(start, end == std::string::npos ? end : end - start);
        // Compared as unsigned, so a UTF-8 byte of 0x80 or more sorts above '.' instead of being
        // negative. "Disk full" gains a stop and so does "Really?", while "Done.", "Wait!" and an
        // empty line stay as they are.
        if (!line.empty() && static_cast<unsigned char>(line.back()) > '.') line += '.';
        text += line;
        if (end == std::string::npos) return text;
        text += '\n';
        start = end + 1;
    }
}

std::string ExceptionMessage(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "Out of memory";
    std::string text = e.what();
    const auto* ours = dynamic_cast<const Exception*>(&e);
    if (ours && !ours->Detail().empty()) text += "\n" + ours->Detail();
    return text;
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
