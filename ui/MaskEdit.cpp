#include "ui/MaskEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "ui/ErrorBox.h"
#include "ui/GuardedConnect.h"

namespace vel {

namespace {

// One byte per character; anything beyond Latin-1 becomes a byte that fits no position.
std::string ToBytes(const QString& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) bytes += ch.unicode() <= 0xFF ? static_cast<char>(ch.unicode()) : '\x7f';
    return bytes;
}

bool IsNavigation(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return event->matches(QKeySequence::SelectAll);
    }
}

}  // namespace

// Eats the mouse press, and the release after it, that one form's controls get.
class MaskEdit::ClickEater : public QObject {
public:
    ClickEater(QWidget* form, QObject* owner) : QObject(owner), form_(form) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (released_ || (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
                          type != QEvent::MouseButtonDblClick)) {
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != form_) return false;
        released_ = type == QEvent::MouseButtonRelease;
        return true;
    }

private:
    QWidget* form_;
    bool released_ = false;
};

MaskEdit::MaskEdit(const std::string& mask, char timeSeparator, QWidget* parent)
    : QLineEdit(parent), engine_(mask, timeSeparator), onFocus_(engine_) {
    // Every change goes through the engine: no input method, no drops.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    connect(this, &QLineEdit::textEdited, this, &MaskEdit::AdoptForeignEdit);
    Show(0);
}

void MaskEdit::SetEditMask(const std::string& mask, char timeSeparator) {
    engine_ = MaskEngine(mask, timeSeparator);
    onFocus_ = engine_;
    modified_ = false;
    Show(0);
}

void MaskEdit::SetText(const std::string& text) {
    engine_.SetText(text);
    onFocus_ = engine_;
    modified_ = false;
    Show(0);
}

void MaskEdit::Show(std::size_t cursor) {
    showing_ = true;
    setMaxLength(static_cast<int>(engine_.Size()));
    setText(QString::fromLatin1(engine_.DisplayText()));
    setCursorPosition(static_cast<int>(std::min(cursor, engine_.Size())));
    showing_ = false;
}

// A change that reached QLineEdit by a way of its own (a menu, a middle click) is
// put in again as a whole, so the field always holds a text the mask allows.
void MaskEdit::AdoptForeignEdit(const QString& text) {
    if (showing_) return;
    Guarded(
        [&] {
            const auto cursor = static_cast<std::size_t>(cursorPosition());
            const MaskEngine before = engine_;
            engine_.SetText(ToBytes(text));
            if (engine_ != before) modified_ = true;
            Show(cursor);
        },
        this);
}

std::optional<std::size_t> MaskEdit::EraseSelection() {
    if (!hasSelectedText()) return std::nullopt;
    const auto start = static_cast<std::size_t>(selectionStart());
    engine_.Erase(start, start + static_cast<std::size_t>(selectedText().size()));
    return start;
}

void MaskEdit::TypeText(const std::string& text, bool beepWhenRefused) {
    const MaskEngine before = engine_;
    auto cursor = static_cast<std::size_t>(cursorPosition());
    if (auto start = EraseSelection()) cursor = *start;
    bool refused = false;
    for (char ch : text) {
        if (!engine_.Type(cursor, ch)) refused = true;
    }
    if (engine_ != before) modified_ = true;
    Show(cursor);
    if (refused && beepWhenRefused) QApplication::beep();
}

void MaskEdit::EraseKey(bool backwards) {
    const MaskEngine before = engine_;
    auto cursor = static_cast<std::size_t>(cursorPosition());
    if (auto start = EraseSelection()) {
        cursor = *start;
    } else if (backwards) {
        engine_.Backspace(cursor);
    } else {
        engine_.Delete(cursor);
    }
    if (engine_ != before) modified_ = true;
    Show(cursor);
}

// Typed in at the cursor, a pasted "2h 5m 3s" would land in the wrong places; a
// paste is therefore the field's whole value, wherever the cursor stands, or nothing.
void MaskEdit::Paste() {
    const MaskEngine before = engine_;
    if (!engine_.SetWholeText(ToBytes(QApplication::clipboard()->text()))) {
        QApplication::beep();
        return;
    }
    if (engine_ != before) modified_ = true;
    Show(engine_.Size());
}

void MaskEdit::Copy() {
    if (!hasSelectedText()) return;
    const auto start = static_cast<std::size_t>(selectionStart());
    const std::string text =
        engine_.CopyText(start, start + static_cast<std::size_t>(selectedText().size()));
    QApplication::clipboard()->setText(QString::fromLatin1(text));
}

void MaskEdit::EraseSelected() {
    EraseKey(false);
}

void MaskEdit::Cut() {
    if (!hasSelectedText()) return;
    Copy();
    EraseKey(false);
}

void MaskEdit::RestoreOnEscape() {
    engine_ = onFocus_;
    modified_ = false;
    Show(0);
    selectAll();
}

void MaskEdit::keyPressEvent(QKeyEvent* event) {
    Guarded([&] { KeyPress(event); }, this);
}

void MaskEdit::KeyPress(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->ignore();  // the dialog's default button takes it, unchecked
    } else if (key == Qt::Key_Escape) {
        if (modified_) {
            RestoreOnEscape();
        } else {
            event->ignore();
        }
    } else if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->matches(QKeySequence::Copy)) {
        Copy();
    } else if (event->matches(QKeySequence::Cut)) {
        Cut();
    } else if (IsNavigation(event)) {
        QLineEdit::keyPressEvent(event);
    } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        EraseKey(key == Qt::Key_Backspace);
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        TypeText(ToBytes(event->text()), true);
    } else {
        event->ignore();  // undo, word deletion and the like would bypass the mask
    }
}

void MaskEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        event->accept();  // no pasting of the selection past the mask
        return;
    }
    Guarded([&] { QLineEdit::mouseReleaseEvent(event); }, this);
}

// The usual edit menu, less undo and redo, with every change going through the mask.
void MaskEdit::contextMenuEvent(QContextMenuEvent* event) {
    Guarded([&] { ContextMenu(event); }, this);
}

void MaskEdit::ContextMenu(QContextMenuEvent* event) {
    auto withKeys = [](const char* text, QKeySequence::StandardKey key) {
        return QString::fromLatin1(text) + QLatin1Char('\t') +
               QKeySequence(key).toString(QKeySequence::NativeText);
    };
    const bool selected = hasSelectedText();
    QMenu menu(this);
    // The actions run from within the menu's own loop: each is guarded on its own.
    auto add = [&](const QString& text, void (MaskEdit::*handler)()) {
        QAction* action = menu.addAction(text);
        ConnectGuarded(action, &QAction::triggered, this, handler);
        return action;
    };
    QAction* cut = add(withKeys("Cu&t", QKeySequence::Cut), &MaskEdit::Cut);
    QAction* copyAction = add(withKeys("&Copy", QKeySequence::Copy), &MaskEdit::Copy);
    QAction* paste = add(withKeys("&Paste", QKeySequence::Paste), &MaskEdit::Paste);
    QAction* erase = add(QStringLiteral("Delete"), &MaskEdit::EraseSelected);
    menu.addSeparator();
    menu.addAction(withKeys("Select All", QKeySequence::SelectAll), this, &QLineEdit::selectAll);
    cut->setEnabled(selected);
    copyAction->setEnabled(selected);
    erase->setEnabled(selected);
    paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    menu.exec(event->globalPos());
}

void MaskEdit::focusInEvent(QFocusEvent* event) {
    Guarded([&] { FocusIn(event); }, this);
}

void MaskEdit::FocusIn(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (returningAfterCheck_) {
        returningAfterCheck_ = false;
        return;
    }
    // Coming back from another window or a menu is not entering the field anew.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    onFocus_ = engine_;
    modified_ = false;
}

void MaskEdit::focusOutEvent(QFocusEvent* event) {
    Guarded([&] { FocusOut(event); }, this);
}

void MaskEdit::FocusOut(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (!modified_ || engine_.RequiredFilled()) return;
    // The focus moves before the press reaches the control clicked: that click is
    // refused along with the move, so it can never press OK past the check.
    if (reason == Qt::MouseFocusReason && !clickEater_)
        clickEater_ = new ClickEater(window(), this);
    // The box waits until the focus change is over.
    QTimer::singleShot(0, this, [this] { Guarded([this] { CheckAfterLeaving(); }, this); });
}

void MaskEdit::CheckAfterLeaving() {
    delete clickEater_;
    if (!isVisible() || hasFocus() || !modified_ || engine_.RequiredFilled()) return;
    QWidget* form = window();
    // A button still down from the way out must not click when the mouse comes up.
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        if (button->isDown()) button->setDown(false);
    }
    QApplication::beep();
    ShowErrorBox(kInvalidMaskInput, form);
    if (!isVisible()) return;
    form->activateWindow();
    returningAfterCheck_ = true;
    setFocus(Qt::OtherFocusReason);
    if (!hasFocus()) returningAfterCheck_ = false;
    setCursorPosition(static_cast<int>(engine_.FirstMissingRequired()));
}

}  // namespace vel
