#pragma once
// What the program's modal windows share: a dialog frame with only a close box,
// centred at every showing, the focus back on the control that had it when the
// window last closed, the close box as Cancel, and Esc as the close box (or the
// Cancel button, where there is one).

#include <QDialog>
#include <QPointer>

class QPushButton;

namespace vel {

class ModalForm : public QDialog {
    Q_OBJECT
public:
    int ShowModal();  // kModalOK or kModalCancel

    void reject() override;  // the close box: Cancel
    void done(int result) override;

protected:
    explicit ModalForm(QWidget* parent);

    // Where the focus starts at the first showing.
    void SetFirstFocus(QWidget* widget) { firstFocus_ = widget; }
    // The button that Esc clicks; without one Esc cancels as the close box does.
    void SetCancelButton(QPushButton* button) { cancelButton_ = button; }

    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* firstFocus_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPointer<QWidget> lastFocus_;
};

}  // namespace vel
