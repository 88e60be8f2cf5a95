/*
 * Edits two records held elsewhere, the settings and the away options, through controls that are
 * only a working copy. Each showing the program starts refills the controls from the records, OK
 * writes them back and calls the save callbacks, and Cancel leaves the records alone. The owner
 * passes the settings at construction and may attach the away options and the shared folder action
 * afterwards, best before the first showing.
 */
#include "ui/VelSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

#include "ui/AccessibleNames.h"
#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"
#include "ui/ModalResult.h"
#include "ui/WindowStyle.h"

namespace vel {

TFormSettings::TFormSettings(TSettings& settings, std::function<void()> saveSettings,
                             QWidget* parent)
    : ModalForm(parent), settings_(settings), saveSettings_(std::move(saveSettings)) {
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(270, 125);

    CBPromptOnExit = Place(new QCheckBox(QStringLiteral("&Prompt on exit"), this), "CBPromptOnExit",
                           8, 8, 257, 17);

    CBRunOnStartup = Place(new QCheckBox(QStringLiteral("&Run on startup"), this), "CBRunOnStartup",
                           8, 28, 257, 17);

    CBAskWhenAway = Place(new QCheckBox(QStringLiteral("&Ask when I was away for more than"), this),
                          "CBAskWhenAway", 8, 48, 257, 17);
    EditAwayMinutes = Place(new QSpinBox(this), "EditAwayMinutes", 26, 68, 57, 21);
    // The spin box clamps to this range, so a stored value outside it is shown as the nearest
    // bound, and OK then writes that bound back.
    EditAwayMinutes->setRange(kMinAwayMinutes, kMaxAwayMinutes);
    LabelAwayMinutes =
        Place(new QLabel(QStringLiteral("minutes"), this), "LabelAwayMinutes", 88, 72, 100, 13);
    LabelAwayMinutes->setBuddy(EditAwayMinutes);
    connect(CBAskWhenAway, &QCheckBox::toggled, EditAwayMinutes, &QWidget::setEnabled);

    ButtonOK = Place(new QPushButton(QStringLiteral("&OK"), this), "ButtonOK", 192, 96, 75, 25);
    ButtonOK->setDefault(true);

    ButtonCancel =
        Place(new QPushButton(QStringLiteral("&Cancel"), this), "ButtonCancel", 112, 96, 75, 25);
    NameControls(*this);

    // Beside the dialog's own buttons, last in the tab order: a window of its own.
    ButtonSharedFolder = Place(new QPushButton(QStringLiteral("S&hared folder..."), this),
                               "ButtonSharedFolder", 8, 96, 97, 25);
    ButtonSharedFolder->setEnabled(false);

    setTabOrder(CBPromptOnExit, CBRunOnStartup);
    setTabOrder(CBRunOnStartup, CBAskWhenAway);
    setTabOrder(CBAskWhenAway, EditAwayMinutes);
    setTabOrder(EditAwayMinutes, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    setTabOrder(ButtonCancel, ButtonSharedFolder);
    SetFirstFocus(CBPromptOnExit);
    SetCancelButton(ButtonCancel);
    ConnectGuarded(ButtonOK, &QPushButton::clicked, this, &TFormSettings::ButtonOKClick);
    ConnectGuarded(ButtonCancel, &QPushButton::clicked, this, &TFormSettings::ButtonCancelClick);
    ConnectGuarded(ButtonSharedFolder, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, hence the test even though the button is
        // disabled while none is set.
        if (openSharedFolder_) openSharedFolder_();
    });
}

void TFormSettings::SetAwayOptions(TOptions& options, std::function<void()> saveOptions) {
    // Only the address is kept, so options must outlive the dialog. The controls are not refilled
    // here: they show the new record from the next FormShow on.
    options_ = &options;
    saveOptions_ = std::move(saveOptions);
}

void TFormSettings::SetSharedFolderWindow(std::function<void()> open) {
    openSharedFolder_ = std::move(open);
    // Passing an empty function disables the button again.
    ButtonSharedFolder->setEnabled(static_cast<bool>(openSharedFolder_));
}

void TFormSettings::showEvent(QShowEvent* event) {
    // Only a showing the program starts: the one Qt sends when the window is
    // restored from minimised must not undo what the user has done meanwhile.
    if (!event->spontaneous()) Guarded([this] { FormShow(); }, this);
    ModalForm::showEvent(event);
}

void TFormSettings::FormShow() {
    CBPromptOnExit->setChecked(settings_.PromptOnExit != 0);
    CBRunOnStartup->setChecked(settings_.RunOnStartup != 0);
    CBAskWhenAway->setChecked(options_->AskWhenAway);
    EditAwayMinutes->setValue(options_->AwayMinutes);
    // toggled fires only on a change. At a first showing with AskWhenAway false the box is already
    // unchecked, so without this line the field would stay enabled.
    EditAwayMinutes->setEnabled(options_->AskWhenAway);
}

void TFormSettings::ButtonOKClick() {
    // The record is filled before saveSettings_, which takes no arguments. Any nonzero value shows
    // as checked and comes back as 1, so a stored 2 becomes 1.
    settings_.PromptOnExit = CBPromptOnExit->isChecked() ? 1 : 0;
    settings_.RunOnStartup = CBRunOnStartup->isChecked() ? 1 : 0;
    // A failed save shows its box; the options stay as chosen and the dialog still closes.
    Guarded([this] { saveSettings_(); }, this);
    // Text typed into the field and not yet taken counts as well.
    EditAwayMinutes->interpretText();
    options_->AskWhenAway = CBAskWhenAway->isChecked();
    // The minutes are stored even while the question is switched off, so the number is still there
    // when it is switched on again.
    options_->AwayMinutes = EditAwayMinutes->value();
    // Guarded separately from the first save, so a failure there does not skip this one. Without a
    // callback the choice lives only in memory.
    if (saveOptions_) Guarded([this] { saveOptions_(); }, this);
    done(kModalOK);
}

void TFormSettings::ButtonCancelClick() {
    // Edits left in the controls are discarded by the next FormShow.
    done(kModalCancel);
}

}  // namespace vel
