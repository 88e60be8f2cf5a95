/*
 * Runs test steps inside modal loops that block their caller. RunModal queues the steps as a
 * zero-time timer and only then calls show(), so they fire from the dialog's own loop, while
 * BoxCloser polls in the same way for message boxes. The helpers share Settle, which lets focus
 * and window changes arrive before the next step relies on them.
 */
#include "tests/ui/dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace vel::test {

BoxCloser::BoxCloser() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box that is closing but no longer visible is skipped, so it is not recorded twice.
        if (!box || !box->isVisible()) return;
        boxes_.push_back({box->objectName(), box->windowTitle(), box->text(), box->icon()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    });
    timer_.start();
}

SeenBox BoxCloser::TakeOnly() {
    // EXPECT, not ASSERT, since the function returns a value; with no box seen the caller gets an
    // empty one.
    EXPECT_EQ(boxes_.size(), 1u) << "expected exactly one message box";
    SeenBox box = boxes_.empty() ? SeenBox{} : boxes_.back();
    boxes_.clear();
    return box;
}

int RunModal(QDialog& dialog, const std::function<int()>& show,
             const std::function<void()>& steps) {
    QTimer::singleShot(0, &dialog, [&dialog, steps] {
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
        Settle();
        steps();
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog was still open after the test's steps";
            dialog.close();
        }
    });
    return show();
}

void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    Settle();
}

void MinimiseAndRestore(QWidget& window) {
    window.setWindowState(window.windowState() | Qt::WindowMinimized);
    Settle();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    Settle();
}

void Settle() {
    // Several passes, because work handled in one pass can queue more for the next.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void KeyClicks(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, static_cast<char>(ch.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

void TypeOver(QWidget* edit, const QString& text) {
    edit->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
    // Typing an empty text would send no key and leave the selected text in place.
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        KeyClicks(edit, text);
    }
}

}  // namespace vel::test
