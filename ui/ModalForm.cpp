/*
 * A form can be shown repeatedly: done stores the focused control just before closing, and the
 * next ShowModal starts from it.
 */
#include "ui/ModalForm.h"

#include <QKeyEvent>
#include <QPushButton>

#include "ui/ErrorBox.h"
#include "ui/ModalResult.h"
#include "ui/WindowStyle.h"

namespace vel {

ModalForm::ModalForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    ApplyFormStyle(this);
}

int ModalForm::ShowModal() {
    CentreOnScreen(this);
    // lastFocus_ turns null if its control is deleted, and firstFocus_ then takes over, as at the
    // first showing.
    if (QWidget* focus = lastFocus_ ? lastFocus_.data() : firstFocus_) focus->setFocus();
    return ExecModal(*this) == kModalOK ? kModalOK : kModalCancel;
}

void ModalForm::reject() {
    // QDialog's own reject would end with 0, not kModalCancel.
    done(kModalCancel);
}

void ModalForm::done(int result) {
    lastFocus_ = focusWidget();
    QDialog::done(result);
}

void ModalForm::keyPressEvent(QKeyEvent* event) {
    Guarded(
        [&] {
            // A control that has a use for Esc (a changed masked field) took it already.
            if (event->matches(QKeySequence::Cancel)) {
                if (cancelButton_) {
                    // Clicking runs the button's own handlers; while it is disabled, Esc does
                    // nothing.
                    cancelButton_->click();
                } else {
                    reject();
                }
                return;
            }
            QDialog::keyPressEvent(event);
        },
        this);
}

}  // namespace vel
