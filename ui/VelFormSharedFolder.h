#pragma once
// The shared folder window, reachable from the settings: whether this computer keeps a
// copy of its projects in a folder that a sync engine carries to the user's other
// machines, which folder, what the other machines' reports call this one, and how the
// copy stands.

#include "ui/ModalForm.h"
#include "ui/SharedFolderPresence.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace vel {

class TFormSharedFolder : public ModalForm {
    Q_OBJECT
public:
    // presence must outlive the dialog.
    explicit TFormSharedFolder(SharedFolderPresence& presence, QWidget* parent = nullptr);

    QCheckBox* CBKeepCopy;
    QLineEdit* EditFolder;
    QPushButton* ButtonChoose;
    QLabel* LabelName;
    QLineEdit* EditName;
    QLabel* LabelStatus;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    // While the window is open the copy looks again now and then whether the shared
    // folder is there: without a save nothing else would find out that it went away.
    QTimer* TimerLook;

    // The folder chooser; tests put their own in its place.
    std::function<QString(const QString& start)> ChooseFolder;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    void ShowStatus();
    void StartLooking();
    void ButtonChooseClick();
    void ButtonOKClick();

    SharedFolderPresence& presence_;
};

}  // namespace vel
