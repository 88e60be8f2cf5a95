#include "ui/StatusPanelAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <chrono>

#include "platform/DateTime.h"
#include "ui/AccessibleListening.h"

namespace vel {

namespace {

const char* const kPanelProperty = "velStatusPanel";
const QString kPanelName = QStringLiteral("Status");
// The panel's lines: the project, its total, the running session's begin and length.
constexpr int kProjectLine = 0;
constexpr int kBeginLine = 2;

class PanelText final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PanelText(QTextEdit* panel) : QAccessibleWidget(panel, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return Plain();
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return kPanelName;
        return QAccessibleWidget::text(t);
    }
    // A text of its own: the view's port and hidden scroll bars are no part of it.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.disabled = false;
        state.readOnly = true;
        state.editable = false;
        state.multiLine = true;
        state.focusable = false;
        return state;
    }

    // --- the text ---
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString plain = Plain();
        startOffset = std::clamp(startOffset, 0, static_cast<int>(plain.size()));
        endOffset = endOffset < 0
                        ? static_cast<int>(plain.size())
                        : std::clamp(endOffset, startOffset, static_cast<int>(plain.size()));
        return plain.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(Plain().size()); }
    QRect characterRect(int offset) const override {
        QTextEdit* panel = Panel();
        QTextCursor cursor(panel->document());
        cursor.setPosition(std::clamp(offset, 0, characterCount()));
        QRect r = panel->cursorRect(cursor);
        if (cursor.movePosition(QTextCursor::NextCharacter)) {
            const QRect next = panel->cursorRect(cursor);
            if (next.top() == r.top()) r.setRight(std::max(r.left(), next.left() - 1));
        }
        return QRect(panel->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        QTextEdit* panel = Panel();
        const QPoint local = panel->viewport()->mapFromGlobal(point);
        if (!panel->viewport()->rect().contains(local)) return -1;
        return panel->cursorForPosition(local).position();
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    QTextEdit* Panel() const { return static_cast<QTextEdit*>(widget()); }
    QString Plain() const { return Panel()->document()->toPlainText(); }
};

QAccessibleInterface* PanelFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QTextEdit") || !object->property(kPanelProperty).toBool())
        return nullptr;
    return new PanelText(static_cast<QTextEdit*>(object));
}

// A change of the running lengths alone, as a tick makes while a session counts:
// the project and the begin stay, and a begin is shown.
bool OnlyRunningLengths(const QString& before, const QString& after) {
    const QStringList was = before.split(QLatin1Char('\n'));
    const QStringList now = after.split(QLatin1Char('\n'));
    if (was.size() != now.size() || now.size() <= kBeginLine) return false;
    if (was[kProjectLine] != now[kProjectLine] || was[kBeginLine] != now[kBeginLine]) return false;
    return !now[kBeginLine].trimmed().endsWith(QLatin1Char(':'));
}

// Waits for a refresh's edits to end, then tells the panel's new text, spaced
// as the header says.
class PanelAnnouncer final : public QObject {
public:
    PanelAnnouncer(QTextEdit& panel, const Clock& clock)
        : QObject(&panel), panel_(&panel), clock_(clock), told_(panel.document()->toPlainText()) {
        for (QObject* child : panel.children())
            if (child->inherits("QWidgetTextControl")) control_ = child;
        connect(panel.document(), &QTextDocument::contentsChange, this, [this] { Changed(); });
        QuietControl();
    }

private:
    // The text view's control tells of every edit, a tick's included, and hears
    // the document's changes for nothing else: the announcer tells instead. The
    // control connects again each time the view is cleared; this slot, connected
    // first, comes before it.
    void QuietControl() {
        if (control_)
            QObject::disconnect(panel_->document(), &QTextDocument::contentsChange, control_,
                                nullptr);
    }
    void Changed() {
        if (!AccessibilityListens()) return;
        QuietControl();
        if (pending_) return;
        pending_ = true;
        QMetaObject::invokeMethod(
            this, [this] { Announce(); }, Qt::QueuedConnection);
    }
    void Announce() {
        pending_ = false;
        if (!panel_ || !AccessibilityListens()) return;
        const QString now = panel_->document()->toPlainText();
        if (now == told_) return;
        const SteadyTime at = clock_.Steady();
        if (toldOnce_ && OnlyRunningLengths(told_, now) &&
            at - toldAt_ < std::chrono::seconds(kStatusAnnouncementSeconds))
            return;
        QAccessibleTextUpdateEvent event(panel_.data(), 0, told_, now);
        SendAccessibilityEvent(event);
        told_ = now;
        toldAt_ = at;
        toldOnce_ = true;
    }

    QPointer<QTextEdit> panel_;
    QPointer<QObject> control_;
    const Clock& clock_;
    QString told_;  // the text last announced
    SteadyTime toldAt_{};
    bool toldOnce_ = false;
    bool pending_ = false;
};

}  // namespace

void MakeStatusPanelAccessible(QTextEdit& panel, const Clock& clock) {
    static const bool installed = [] {
        QAccessible::installFactory(&PanelFactory);
        return true;
    }();
    (void)installed;
    panel.setProperty(kPanelProperty, true);
    panel.setAccessibleName(kPanelName);
    // An interface made for the panel before it was known as the panel goes
    // (an event the text view sent as it was set up makes one).
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&panel);
    if (made && !dynamic_cast<PanelText*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    new PanelAnnouncer(panel, clock);
}

}  // namespace vel
