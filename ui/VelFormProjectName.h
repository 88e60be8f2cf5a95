#pragma once
// The project-name dialog: asks for a name, refuses one that already exists or that
// the folder cannot hold, and stays open with the typed text for another try.

#include <functional>
#include <string>

#include "ui/ModalForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vel {

class TFormProjectName : public ModalForm {
    Q_OBJECT
public:
    // projectExists tells whether a project of that name is there already;
    // nameRefusal why the folder cannot hold the name, or "" when it can.
    TFormProjectName(std::function<bool(const std::string&)> projectExists,
                     std::function<std::string(const std::string&)> nameRefusal,
                     QWidget* parent = nullptr);

    // EditName's text. Names are the folder's bytes and need not be UTF-8: left
    // unchanged, the text stands for exactly these bytes at OK.
    void SetName(const std::string& text);
    const std::string& ProjectName() const { return projectName_; }  // set only by OK

    QLabel* LabelName;
    QLineEdit* EditName;
    QPushButton* ButtonOK;

private:
    void ButtonOKClick();

    std::function<bool(const std::string&)> projectExists_;
    std::function<std::string(const std::string&)> nameRefusal_;
    std::string projectName_;
    std::string givenName_;
    QString givenText_;  // how EditName showed givenName_
};

}  // namespace vel
