/*
 * Asks what to do when the save at closing fails, and turns the choice into a bool.
 * AskQuitWithoutSaving() puts the text from CloseFailureText() in a modal box and reads the
 * pressed button once the box has closed.
 */
#include "ui/CloseFailureBox.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/ErrorBox.h"
#include "ui/KeyboardAccess.h"
#include "ui/WindowStyle.h"

namespace vel {

std::string CloseFailureText(const std::string& message) {
    return ErrorBoxText(message) +
           "\n\nWhat was counted since the last save is lost if you quit now. Quit without "
           "saving, or stay and close again once the file can be written?";
}

bool AskQuitWithoutSaving(const std::string& message, QWidget* parent) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Veltrum"),
                    QString::fromStdString(CloseFailureText(message)), QMessageBox::NoButton,
                    parent);
    box.setObjectName(QStringLiteral("CloseFailedBox"));
    box.setTextFormat(Qt::PlainText);  // names are the user's text, never markup
    QPushButton* quit =
        box.addButton(QStringLiteral("&Quit without saving"), QMessageBox::DestructiveRole);
    QPushButton* stay = box.addButton(QStringLiteral("&Stay"), QMessageBox::RejectRole);
    quit->setObjectName(QStringLiteral("ButtonQuitWithoutSaving"));
    stay->setObjectName(QStringLiteral("ButtonStay"));
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    ApplyKeyboardAccess(&box);
    ExecModal(box);
    // Buttons added with a text of their own have no standard code, so the pointer is compared;
    // Esc counts as Stay and gives false.
    return box.clickedButton() == quit;
}

}  // namespace vel
