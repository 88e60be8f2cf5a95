#pragma once
// The about box. Its text is held enciphered and deciphered at every showing.

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace vel {

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);

    int ShowModal();

    QTextEdit* MemoAbout;
    QPushButton* ButtonOK;

    void reject() override;  // the close box

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void ButtonOKClick();
};

}  // namespace vel
