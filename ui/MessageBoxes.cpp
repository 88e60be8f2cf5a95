/*
 * Each box lives on the stack for one call: it is built, given its keyboard behaviour while still
 * hidden, then run by ExecModal.
 */
#include "ui/MessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "ui/KeyboardAccess.h"
#include "ui/WindowStyle.h"

namespace vel {

int ConfirmBox(const std::string& question, QWidget* parent) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QString::fromStdString(question), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("ConfirmBox"));
    box.setTextFormat(Qt::PlainText);  // names are the user's text, never markup
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    yes->setObjectName(QStringLiteral("ButtonYes"));
    no->setObjectName(QStringLiteral("ButtonNo"));
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    ApplyKeyboardAccess(&box);
    // The size is settled from the text and buttons before the box is placed, since a box not yet
    // shown has not been laid out.
    box.adjustSize();
    CentreOnScreen(&box);
    ExecModal(box);
    // The buttons are custom ones, so the answer is read from the clicked button and not from the
    // box's result code.
    return box.clickedButton() == yes ? kModalYes : kModalNo;
}

void WarningBox(const std::string& message, QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    QString::fromStdString(message), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("WarningBox"));
    ApplyKeyboardAccess(&box);
    box.setTextFormat(Qt::PlainText);  // names are the user's text, never markup
    ExecModal(box);
}

}  // namespace vel
