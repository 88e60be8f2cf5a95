#include "tests/ui/mainwindow/ModalBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <algorithm>

namespace vel::test {

ModalBoxes::ModalBoxes() {
    // Runs only while an event loop does, that is while a box waits for an answer.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
}

void ModalBoxes::Answer(const std::string& buttonName) {
    Then([name = QString::fromStdString(buttonName)](QWidget* modal) {
        if (auto* button = modal->findChild<QAbstractButton*>(name)) button->click();
    });
}

std::vector<std::string> ModalBoxes::Names() const {
    std::vector<std::string> names;
    for (const Box& box : seen_) names.push_back(box.Name);
    return names;
}

void ModalBoxes::Look() {
    std::erase_if(handled_, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (std::find(handled_.begin(), handled_.end(), modal) != handled_.end()) return;
    handled_.emplace_back(modal);

    Box box{modal->objectName().toStdString(), modal->windowTitle().toStdString(), {}};
    auto* message = qobject_cast<QMessageBox*>(modal);
    if (message) box.Text = message->text().toStdString();
    seen_.push_back(box);

    std::function<void(QWidget*)> act = [](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->button(QMessageBox::Ok)) {
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->reject();
        } else {
            window->close();
        }
    };
    if (!answers_.empty()) {
        act = std::move(answers_.front());
        answers_.pop_front();
    }
    // Acted on from a call of its own: a box that the action opens in turn must
    // find this timer free to answer it.
    QTimer::singleShot(0, modal, [act = std::move(act), window = QPointer<QWidget>(modal)] {
        if (window) act(window);
    });
}

}  // namespace vel::test
