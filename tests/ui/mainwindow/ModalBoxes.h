#pragma once
// Answers the modal boxes a handler opens, in the order they come up, and keeps
// what each one said.

#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vel::test {

class ModalBoxes {
public:
    struct Box {
        std::string Name;   // objectName: ConfirmBox, ErrorBox, WarningBox, ...
        std::string Title;  // caption
        std::string Text;   // the message of a message box
    };

    ModalBoxes();

    // The next box is answered by clicking its button of this objectName
    // ("ButtonYes", "ButtonNo"). A box without a queued answer is closed with
    // its OK button or, lacking one, rejected, which a confirmation takes as No.
    void Answer(const std::string& buttonName);
    // The next modal window is handed to act, which must close it.
    void Then(std::function<void(QWidget*)> act) { answers_.push_back(std::move(act)); }

    const std::vector<Box>& Seen() const { return seen_; }
    std::vector<std::string> Names() const;
    void Clear() { seen_.clear(); }

private:
    void Look();

    QTimer timer_;
    std::deque<std::function<void(QWidget*)>> answers_;
    std::vector<Box> seen_;
    // Windows answered and still showing; one that shows again is answered again.
    std::vector<QPointer<QWidget>> handled_;
};

}  // namespace vel::test
