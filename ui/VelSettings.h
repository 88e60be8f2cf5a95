#pragma once
// The settings dialog: the two options of the settings record, saved on OK.

#include <QDialog>
#include <QPointer>
#include <functional>

#include "storage/Settings.h"

class QCheckBox;
class QPushButton;

namespace vel {

class TFormSettings : public QDialog {
    Q_OBJECT
public:
    // settings must outlive the dialog; saveSettings writes the file and the
    // autostart entry and may throw.
    TFormSettings(TSettings& settings, std::function<void()> saveSettings,
                  QWidget* parent = nullptr);

    int ShowModal();  // kModalOK or kModalCancel

    QCheckBox* CBPromptOnExit;
    QCheckBox* CBRunOnStartup;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    void reject() override;  // the close box: Cancel
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void ButtonOKClick();
    void ButtonCancelClick();

    TSettings& settings_;
    std::function<void()> saveSettings_;
    QPointer<QWidget> lastFocus_;
};

}  // namespace vel
