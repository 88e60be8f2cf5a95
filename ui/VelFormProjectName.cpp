#include "ui/VelFormProjectName.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/FileName.h"
#include "ui/AccessibleNames.h"
#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"
#include "ui/MessageBoxes.h"
#include "ui/ModalResult.h"
#include "ui/WindowStyle.h"

namespace vel {

TFormProjectName::TFormProjectName(std::function<bool(const std::string&)> projectExists,
                                   std::function<std::string(const std::string&)> nameRefusal,
                                   QWidget* parent)
    : ModalForm(parent),
      projectExists_(std::move(projectExists)),
      nameRefusal_(std::move(nameRefusal)) {
    setObjectName(QStringLiteral("FormProjectName"));
    setWindowTitle(QStringLiteral("Project name"));
    setFixedSize(321, 77);

    LabelName = Place(new QLabel(QStringLiteral("Project name"), this), "LabelName", 4, 4, 313, 13);

    EditName = Place(new QLineEdit(this), "EditName", 4, 20, 313, 21);

    ButtonOK = Place(new QPushButton(QStringLiteral("&OK"), this), "ButtonOK", 240, 48, 75, 25);
    NameControls(*this);
    ButtonOK->setDefault(true);

    setTabOrder(EditName, ButtonOK);
    SetFirstFocus(EditName);
    ConnectGuarded(ButtonOK, &QPushButton::clicked, this, &TFormProjectName::ButtonOKClick);
}

void TFormProjectName::SetName(const std::string& text) {
    // Shown as the project list shows names.
    EditName->setText(QString::fromStdString(text));
    givenName_ = text;
    givenText_ = EditName->text();
}

void TFormProjectName::ButtonOKClick() {
    // Bytes that are not UTF-8 do not survive the trip through the edit.
    const QString text = EditName->text();
    const std::string name = text == givenText_ ? givenName_ : text.toStdString();
    // Refused here, while the typed text is still there to mend, rather than by a
    // failed create after the dialog has gone.
    if (const std::string refusal = nameRefusal_(name); !refusal.empty()) {
        WarningBox(refusal, this);
        return;
    }
    // Where letter case does not tell files apart, the project being renamed stands at
    // every spelling of its own name: that is no other project.
    const bool itself = name != givenName_ && SameFileName(name, givenName_);
    if (!itself && projectExists_(name)) {
        WarningBox("Project '" + name + "' already exists.", this);
        return;
    }
    projectName_ = name;
    done(kModalOK);
}

}  // namespace vel
