#include "ui/KeyboardAccess.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyleFactory>
#include <QWidget>

#include "ui/ErrorBox.h"
#include "ui/ProgramStyle.h"

namespace vel {

namespace {

bool IsEnter(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           mods == Qt::NoModifier;
}

// One filter for the whole program: it sees each key before the focused button
// does, and before a dialog hands Enter to its default button instead.
class KeyboardFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        bool eaten = false;
        Guarded([&] { eaten = Filter(watched, event); });
        return eaten;
    }

private:
    static bool Filter(QObject* watched, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show) {
            // Qt forgets the mark at every showing, before the window hears of it.
            // Every window and dialog gets it, also those that never call
            // ApplyKeyboardAccess; menus and tips have no focus to show.
            auto* window = qobject_cast<QWidget*>(watched);
            if (window && window->isWindow() &&
                (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog))
                window->setAttribute(Qt::WA_KeyboardFocusChange);
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!button || !IsEnter(*key) || !button->hasFocus() || !button->isEnabled()) return false;
        // The press clicks once; a held key's repeats and the release do nothing more,
        // as with Space.
        if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
            Guarded([&] { button->click(); }, button->window());
        }
        return true;
    }
};

}  // namespace

void ApplyKeyboardAccess(QWidget* window) {
    static QPointer<KeyboardFilter> filter;
    if (!filter && qApp) {
        filter = new KeyboardFilter(qApp);
        qApp->installEventFilter(filter);
        // The same style as before, by name, so command-line and desktop choices stay.
        if (QStyle* base = QStyleFactory::create(QApplication::style()->name())) {
            QApplication::setStyle(new ProgramStyle(base));
        }
    }
    // Styles draw the focus only in a window marked so, which Qt does at the first
    // Tab: the focus a dialog opens with, on OK for Enter, would go unseen.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
}

}  // namespace vel
