#pragma once
// The project-name dialog: asks for a name, refuses one that already exists.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vel {

class TFormProjectName : public QDialog {
    Q_OBJECT
public:
    // projectExists tells whether a project of that name is there already.
    explicit TFormProjectName(std::function<bool(const std::string&)> projectExists,
                              QWidget* parent = nullptr);

    void SetName(const std::string& text);                           // EditName's text
    int ShowModal();                                                 // kModalOK or kModalCancel
    const std::string& ProjectName() const { return projectName_; }  // set only by OK

    QLabel* LabelName;
    QLineEdit* EditName;
    QPushButton* ButtonOK;

    void reject() override;  // the close box: Cancel
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ButtonOKClick();

    std::function<bool(const std::string&)> projectExists_;
    std::string projectName_;
    QPointer<QWidget> lastFocus_;
};

}  // namespace vel
