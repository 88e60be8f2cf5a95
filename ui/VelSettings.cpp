#include "ui/VelSettings.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShowEvent>

#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"
#include "ui/ModalResult.h"
#include "ui/WindowStyle.h"

namespace vel {

TFormSettings::TFormSettings(TSettings& settings, std::function<void()> saveSettings,
                             QWidget* parent)
    : TModalForm(parent), settings_(settings), saveSettings_(std::move(saveSettings)) {
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(270, 81);

    CBPromptOnExit = Place(new QCheckBox(QStringLiteral("&Prompt on exit"), this), "CBPromptOnExit",
                           8, 8, 257, 17);

    CBRunOnStartup = Place(new QCheckBox(QStringLiteral("&Run on startup"), this), "CBRunOnStartup",
                           8, 28, 257, 17);

    ButtonOK = Place(new QPushButton(QStringLiteral("&OK"), this), "ButtonOK", 192, 52, 75, 25);
    ButtonOK->setDefault(true);

    ButtonCancel =
        Place(new QPushButton(QStringLiteral("&Cancel"), this), "ButtonCancel", 112, 52, 75, 25);

    setTabOrder(CBPromptOnExit, CBRunOnStartup);
    setTabOrder(CBRunOnStartup, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    SetFirstFocus(CBPromptOnExit);
    SetCancelButton(ButtonCancel);
    ConnectGuarded(ButtonOK, &QPushButton::clicked, this, &TFormSettings::ButtonOKClick);
    ConnectGuarded(ButtonCancel, &QPushButton::clicked, this, &TFormSettings::ButtonCancelClick);
}

void TFormSettings::showEvent(QShowEvent* event) {
    // Only a showing the program starts: the one Qt sends when the window is
    // restored from minimised must not undo what the user has done meanwhile.
    if (!event->spontaneous()) Guarded([this] { FormShow(); }, this);
    TModalForm::showEvent(event);
}

void TFormSettings::FormShow() {
    CBPromptOnExit->setChecked(settings_.PromptOnExit != 0);
    CBRunOnStartup->setChecked(settings_.RunOnStartup != 0);
}

void TFormSettings::ButtonOKClick() {
    settings_.PromptOnExit = CBPromptOnExit->isChecked() ? 1 : 0;
    settings_.RunOnStartup = CBRunOnStartup->isChecked() ? 1 : 0;
    // A failed save shows its box; the options stay as chosen and the dialog still closes.
    Guarded([this] { saveSettings_(); }, this);
    done(kModalOK);
}

void TFormSettings::ButtonCancelClick() {
    done(kModalCancel);
}

}  // namespace vel
