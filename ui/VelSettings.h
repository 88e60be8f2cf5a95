#pragma once
// The settings dialog: the two options of the settings record, saved on OK.

#include <functional>

#include "storage/Settings.h"
#include "ui/ModalForm.h"

class QCheckBox;
class QPushButton;

namespace vel {

class TFormSettings : public TModalForm {
    Q_OBJECT
public:
    // settings must outlive the dialog; saveSettings writes the file and the
    // autostart entry and may throw.
    TFormSettings(TSettings& settings, std::function<void()> saveSettings,
                  QWidget* parent = nullptr);

    QCheckBox* CBPromptOnExit;
    QCheckBox* CBRunOnStartup;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ButtonOKClick();
    void ButtonCancelClick();

    TSettings& settings_;
    std::function<void()> saveSettings_;
};

}  // namespace vel
