#pragma once
// The project-name dialog: asks for a name, refuses one that already exists.

#include <functional>
#include <string>

#include "ui/ModalForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vel {

class TFormProjectName : public TModalForm {
    Q_OBJECT
public:
    // projectExists tells whether a project of that name is there already.
    explicit TFormProjectName(std::function<bool(const std::string&)> projectExists,
                              QWidget* parent = nullptr);

    void SetName(const std::string& text);                           // EditName's text
    const std::string& ProjectName() const { return projectName_; }  // set only by OK

    QLabel* LabelName;
    QLineEdit* EditName;
    QPushButton* ButtonOK;

private:
    void ButtonOKClick();

    std::function<bool(const std::string&)> projectExists_;
    std::string projectName_;
};

}  // namespace vel
