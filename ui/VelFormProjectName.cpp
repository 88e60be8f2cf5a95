#include "ui/VelFormProjectName.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/ErrorBox.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalResult.h"
#include "ui/WindowStyle.h"

namespace vel {

TFormProjectName::TFormProjectName(std::function<bool(const std::string&)> projectExists,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      projectExists_(std::move(projectExists)) {
    setObjectName(QStringLiteral("FormProjectName"));
    setWindowTitle(QStringLiteral("Project name"));
    ApplyFormStyle(this);
    setFixedSize(321, 77);

    LabelName = new QLabel(QStringLiteral("Project name"), this);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    LabelName->setGeometry(4, 4, 313, 13);

    EditName = new QLineEdit(this);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setGeometry(4, 20, 313, 21);

    ButtonOK = new QPushButton(QStringLiteral("&OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(240, 48, 75, 25);
    ButtonOK->setDefault(true);

    setTabOrder(EditName, ButtonOK);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
}

void TFormProjectName::SetName(const std::string& text) {
    EditName->setText(QString::fromStdString(text));
}

int TFormProjectName::ShowModal() {
    CentreOnScreen(this);
    (lastFocus_ ? lastFocus_.data() : EditName)->setFocus();
    return exec() == kModalOK ? kModalOK : kModalCancel;
}

void TFormProjectName::ButtonOKClick() {
    Guarded(
        [this] {
            const std::string name = EditName->text().toStdString();
            if (projectExists_(name)) {
                WarningBox("Project '" + name + "' already exists.", this);
                return;
            }
            projectName_ = name;
            done(kModalOK);
        },
        this);
}

void TFormProjectName::reject() {
    done(kModalCancel);
}

void TFormProjectName::done(int result) {
    lastFocus_ = focusWidget();
    QDialog::done(result);
}

void TFormProjectName::keyPressEvent(QKeyEvent* event) {
    // No Cancel button here: Esc does nothing, only the close box cancels.
    if (event->matches(QKeySequence::Cancel)) return;
    QDialog::keyPressEvent(event);
}

}  // namespace vel
