#include "tests/ui/mainwindow/ModalBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace vel::test {

ModalBoxes::ModalBoxes() {
    // Runs only while an event loop does, that is while a box waits for an answer.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
}

std::vector<std::string> ModalBoxes::Names() const {
    std::vector<std::string> names;
    for (const Box& box : seen_) names.push_back(box.Name);
    return names;
}

void ModalBoxes::Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == handled_ || !modal->isVisible()) return;
    handled_ = modal;

    Box box{modal->objectName().toStdString(), modal->windowTitle().toStdString(), {}};
    auto* message = qobject_cast<QMessageBox*>(modal);
    if (message) box.Text = message->text().toStdString();
    seen_.push_back(box);

    if (!answers_.empty()) {
        const QString name = QString::fromStdString(answers_.front());
        answers_.pop_front();
        if (auto* button = modal->findChild<QAbstractButton*>(name)) {
            button->click();
            return;
        }
    }
    if (message && message->button(QMessageBox::Ok)) {
        message->button(QMessageBox::Ok)->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

}  // namespace vel::test
