#pragma once
// The about box. Its text is held enciphered and deciphered at every showing.

#include "ui/ModalForm.h"

class QPushButton;
class QTextEdit;

namespace vel {

class TFormAbout : public ModalForm {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    QTextEdit* MemoAbout;
    QPushButton* ButtonOK;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ButtonOKClick();
};

}  // namespace vel
