/*
 * Edits the shared folder and this computer's name in the options held by SharedFolderPresence,
 * and shows how the copy stands. FormShow loads the fields from those options, and they are
 * written back only by OK, which then saves and applies them. While the window is showing,
 * TimerLook makes the presence look at the folder every two seconds, and its statusChanged signal
 * redraws the status label. Hiding the window stops the timer and either kind of showing starts it
 * again.
 */
#include "ui/VelFormSharedFolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "platform/Errors.h"
#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"
#include "ui/ModalResult.h"
#include "ui/WindowStyle.h"

namespace vel {

namespace {

// Often enough that a folder moved away shows soon, seldom enough to cost nothing.
constexpr int kLookIntervalMs = 2000;

}  // namespace

TFormSharedFolder::TFormSharedFolder(SharedFolderPresence& presence, QWidget* parent)
    : ModalForm(parent), presence_(presence) {
    setObjectName(QStringLiteral("FormSharedFolder"));
    setWindowTitle(QStringLiteral("Shared folder"));
    setFixedSize(330, 173);

    CBKeepCopy = Place(new QCheckBox(QStringLiteral("&Keep a copy in a shared folder"), this),
                       "CBKeepCopy", 8, 8, 314, 17);
    EditFolder = Place(new QLineEdit(this), "EditFolder", 26, 30, 215, 21);
    // The field has no label of its own, so assistive tools get its name from here.
    EditFolder->setAccessibleName(QStringLiteral("Shared folder"));
    ButtonChoose =
        Place(new QPushButton(QStringLiteral("C&hoose..."), this), "ButtonChoose", 247, 28, 75, 25);
    LabelName = Place(new QLabel(QStringLiteral("This computer's &name in reports:"), this),
                      "LabelName", 8, 62, 314, 13);
    EditName = Place(new QLineEdit(this), "EditName", 26, 78, 215, 21);
    LabelName->setBuddy(EditName);
    LabelStatus = Place(new QLabel(this), "LabelStatus", 8, 108, 314, 30);
    LabelStatus->setWordWrap(true);
    LabelStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    ButtonOK = Place(new QPushButton(QStringLiteral("&OK"), this), "ButtonOK", 247, 144, 75, 25);
    ButtonOK->setDefault(true);
    ButtonCancel =
        Place(new QPushButton(QStringLiteral("&Cancel"), this), "ButtonCancel", 167, 144, 75, 25);

    // toggled is emitted only when the state changes, so these connections do not cover the state
    // at first showing; FormShow sets that itself.
    connect(CBKeepCopy, &QCheckBox::toggled, EditFolder, &QWidget::setEnabled);
    connect(CBKeepCopy, &QCheckBox::toggled, ButtonChoose, &QWidget::setEnabled);
    setTabOrder(CBKeepCopy, EditFolder);
    setTabOrder(EditFolder, ButtonChoose);
    setTabOrder(ButtonChoose, EditName);
    setTabOrder(EditName, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    SetFirstFocus(CBKeepCopy);
    SetCancelButton(ButtonCancel);

    // The default chooser. It is called through the member at each click, so one assigned after
    // construction takes effect.
    ChooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Shared folder"), start);
    };
    ConnectGuarded(ButtonChoose, &QPushButton::clicked, this,
                   &TFormSharedFolder::ButtonChooseClick);
    ConnectGuarded(ButtonOK, &QPushButton::clicked, this, &TFormSharedFolder::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    connect(&presence_, &SharedFolderPresence::statusChanged, this, &TFormSharedFolder::ShowStatus);

    TimerLook = new QTimer(this);
    TimerLook->setObjectName(QStringLiteral("TimerLook"));
    TimerLook->setInterval(kLookIntervalMs);
    // The timer is only set up here; StartLooking starts it when the window shows.
    connect(TimerLook, &QTimer::timeout, this, [this] { presence_.Look(); });
}

void TFormSharedFolder::showEvent(QShowEvent* event) {
    // A showing the program starts reloads every field from the options, dropping anything typed
    // before and not confirmed.
    if (!event->spontaneous()) {
        Guarded([this] { FormShow(); }, this);
    } else {
        // Restored from minimised: what was typed stays, the looking goes on.
        StartLooking();
    }
    ModalForm::showEvent(event);
}

void TFormSharedFolder::hideEvent(QHideEvent* event) {
    // Minimising may bring a hide event too, which is why the restoring branch of showEvent starts
    // the timer again.
    TimerLook->stop();
    ModalForm::hideEvent(event);
}

void TFormSharedFolder::FormShow() {
    const TOptions& options = presence_.Options();
    // There is no separate on/off option: an empty SharedFolder means that no copy is kept.
    CBKeepCopy->setChecked(!options.SharedFolder.empty());
    EditFolder->setText(QString::fromStdString(options.SharedFolder));
    // With no folder stored, setChecked(false) on a box that is already clear emits no toggled,
    // and without these two lines the field and button would stay enabled.
    EditFolder->setEnabled(CBKeepCopy->isChecked());
    ButtonChoose->setEnabled(CBKeepCopy->isChecked());
    EditName->setText(QString::fromStdString(presence_.Label()));
    ShowStatus();
    StartLooking();
}

void TFormSharedFolder::StartLooking() {
    // What the status says was learnt at the last save, which may be long ago.
    presence_.Look();
    // Starting a running timer restarts its interval, so the next look comes a full 2000 ms after
    // the one just made.
    TimerLook->start();
}

void TFormSharedFolder::ShowStatus() {
    const TOptions& options = presence_.Options();
    QString text =
        presence_.Active() ? presence_.StatusText() : QStringLiteral("Shared folder: off");
    // The id is shown whenever there is one, even while the shared folder is off.
    if (!options.MachineId.empty()) {
        text += QStringLiteral("\nThis computer's folder there: ") +
                QString::fromStdString(options.MachineId);
    }
    LabelStatus->setText(text);
}

void TFormSharedFolder::ButtonChooseClick() {
    const QString chosen = ChooseFolder(EditFolder->text());
    // A cancelled choice comes back empty and leaves the field as it was. Qt returns paths with
    // forward slashes, so they are turned into the platform's form for display.
    if (!chosen.isEmpty()) EditFolder->setText(QDir::toNativeSeparators(chosen));
}

void TFormSharedFolder::ButtonOKClick() {
    // Trimmed before the check, so a field of blanks counts as empty, and the path tested is
    // exactly the path stored.
    const QString folder = EditFolder->text().trimmed();
    if (CBKeepCopy->isChecked()) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
            // The dialog stays open with what was typed.
            EditFolder->setFocus();
            throw Exception("The shared folder \"" + folder.toStdString() +
                            "\" is not a folder that can be found. Choose a folder that exists.");
        }
    }
    // This refers to the presence's own options, so the folder check has to come first: when it
    // throws, nothing has been changed yet.
    TOptions& options = presence_.Options();
    options.SharedFolder = CBKeepCopy->isChecked() ? folder.toStdString() : std::string();
    // Example: with no label stored and "host" shown, leaving "host" stores "", while typing
    // "desk" stores "desk". Once a label is stored, whatever the field holds is stored, and
    // clearing it stores "".
    const std::string name = EditName->text().trimmed().toStdString();
    // The host name is what the label is without one of its own: no need to store it.
    options.MachineLabel = name == presence_.Label() && options.MachineLabel.empty() ? "" : name;
    // If saving throws, neither Apply nor done runs, so the dialog does not close as if OK had
    // succeeded.
    presence_.SaveOptions();
    presence_.Apply();
    done(kModalOK);
}

}  // namespace vel
