#include "ui/WindowStyle.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMargins>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "ui/ErrorBox.h"
#include "ui/KeyboardAccess.h"

namespace vel {

namespace {

// What the window manager adds around the window, or nothing while it is not known
// (before the first showing). A hidden window keeps the frame it had.
QMargins FrameMargins(const QWidget& window) {
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Another window's frame, the best guess for one not shown yet.
QMargins BorrowedFrameMargins(const QWidget& window) {
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || other->windowType() == Qt::Popup ||
            other->windowType() == Qt::ToolTip) {
            continue;
        }
        const QMargins margins = FrameMargins(*other);
        if (!margins.isNull()) return margins;
    }
    return {};
}

QPoint CentredFramePosition(QWidget& window, const QMargins& margins) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return window.pos();
    const QSize frame = window.size().grownBy(margins);
    const QRect area = screen->geometry();
    return {area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2};
}

// Centres its window again at the first moment, after a showing, that the window's
// own frame is known; then goes.
class FrameWatcher : public QObject {
public:
    explicit FrameWatcher(QWidget* window) : QObject(window), window_(window) {
        setObjectName(kName);
        window->installEventFilter(this);
    }

    static constexpr const char* kName = "FrameWatcher";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) Guarded([&] { Watch(event->type()); }, window_);
        return false;
    }

private:
    void Watch(QEvent::Type type) {
        if (type == QEvent::Show) {
            // Once the showing is over; some window managers tell the frame later still.
            shown_ = true;
            QTimer::singleShot(0, this, [this] { Guarded([this] { Check(); }, window_); });
        } else if (type == QEvent::Move && shown_) {
            Check();
        }
    }

    void Check() {
        if (!window_ || done_ || !window_->isVisible()) return;
        const QMargins margins = FrameMargins(*window_);
        if (margins.isNull()) return;
        done_ = true;
        const QPoint target = CentredFramePosition(*window_, margins);
        if (window_->pos() != target) window_->move(target);
        deleteLater();
    }

    QPointer<QWidget> window_;
    bool shown_ = false;
    bool done_ = false;
};

}  // namespace

QFont FormFont() {
    static const QFont font = [] {
        // Matched as any text would be, not looked up in a list of every family.
        const QString wanted = QStringLiteral("MS Sans Serif");
        QFont f = QFontInfo(QFont(wanted)).family().compare(wanted, Qt::CaseInsensitive) == 0
                      ? QFont(wanted)
                      : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        f.setPixelSize(11);
        return f;
    }();
    return font;
}

void ApplyFormStyle(QWidget* window) {
    ApplyKeyboardAccess(window);
    window->setFont(FormFont());
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

QMargins KnownFrameMargins(const QWidget& window) {
    const QMargins own = FrameMargins(window);
    return own.isNull() ? BorrowedFrameMargins(window) : own;
}

void CentreOnScreen(QWidget* window) {
    QMargins margins = FrameMargins(*window);
    if (margins.isNull()) {
        margins = BorrowedFrameMargins(*window);
        const QString watcher = QString::fromLatin1(FrameWatcher::kName);
        if (!window->findChild<QObject*>(watcher, Qt::FindDirectChildrenOnly)) {
            new FrameWatcher(window);
        }
    }
    // A window's position is that of its frame, also before the frame is known.
    window->move(CentredFramePosition(*window, margins));
}

int ExecModal(QDialog& dialog) {
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec();
}

}  // namespace vel
