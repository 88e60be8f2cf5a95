#pragma once
// The settings dialog: the two options of the settings record, saved on OK.

#include <functional>

#include "storage/Options.h"
#include "storage/Settings.h"
#include "ui/ModalForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vel {

class TFormSettings : public ModalForm {
    Q_OBJECT
public:
    // settings must outlive the dialog; saveSettings writes the file and the
    // autostart entry and may throw.
    TFormSettings(TSettings& settings, std::function<void()> saveSettings,
                  QWidget* parent = nullptr);

    // The options of options.ini that the dialog edits too; saveOptions writes that
    // file and may throw. Until set, the dialog edits options of its own.
    void SetAwayOptions(TOptions& options, std::function<void()> saveOptions);

    // What "Shared folder..." opens; until set the button is disabled.
    void SetSharedFolderWindow(std::function<void()> open);

    QCheckBox* CBPromptOnExit;
    QCheckBox* CBRunOnStartup;
    QCheckBox* CBAskWhenAway;
    QSpinBox* EditAwayMinutes;
    QLabel* LabelAwayMinutes;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    QPushButton* ButtonSharedFolder;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ButtonOKClick();
    void ButtonCancelClick();

    TSettings& settings_;
    std::function<void()> saveSettings_;
    TOptions ownOptions_;
    TOptions* options_ = &ownOptions_;
    std::function<void()> saveOptions_;
    std::function<void()> openSharedFolder_;
};

}  // namespace vel
