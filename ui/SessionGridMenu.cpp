/*
 * Turns a context menu event on the grid or its viewport into a popup for one row, and hands that
 * row to noteAsked_ once the action is chosen. The filter finds the row and the place, keeps the
 * row in row_ and opens the menu; the action's slot reads row_ later. A row at or past
 * sessionRows_(), such as the model's blank one, gets no menu.
 */
#include "ui/SessionGridMenu.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>

namespace vel {

SessionGridMenu::SessionGridMenu(QAbstractItemView& grid, std::function<int()> sessionRows,
                                 std::function<void(int)> noteAsked)
    : QObject(&grid),
      grid_(grid),
      sessionRows_(std::move(sessionRows)),
      noteAsked_(std::move(noteAsked)),
      menu_(new QMenu(&grid)) {
    menu_->setObjectName(QStringLiteral("SessionGridMenu"));
    ActionNote = menu_->addAction(QStringLiteral("Note\u2026"));
    ActionNote->setObjectName(QStringLiteral("ActionNote"));
    connect(ActionNote, &QAction::triggered, this, [this] {
        // The count is asked again here, since the list may have shrunk while the menu was open.
        if (row_ >= 0 && row_ < sessionRows_()) noteAsked_(row_);
    });
    grid.installEventFilter(this);
    grid.viewport()->installEventFilter(this);
}

SessionGridMenu::~SessionGridMenu() = default;

bool SessionGridMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
    auto* context = static_cast<QContextMenuEvent*>(event);
    int row = -1;
    QPoint at;
    if (context->reason() == QContextMenuEvent::Mouse) {
        // The event's place is in the coordinates of the widget it came to.
        const QPoint inViewport = watched == grid_.viewport()
                                      ? context->pos()
                                      : grid_.viewport()->mapFrom(&grid_, context->pos());
        const QModelIndex index = grid_.indexAt(inViewport);
        row = index.isValid() ? index.row() : -1;
        // The clicked row becomes current before the menu opens, at column 0 whichever cell was
        // hit.
        if (row >= 0) grid_.setCurrentIndex(grid_.model()->index(row, 0));
        at = context->globalPos();
    } else {
        // The keyboard's menu is for the selected row, opened beside it.
        const QModelIndexList selected = grid_.selectionModel()->selectedRows();
        const QModelIndex current = selected.isEmpty() ? grid_.currentIndex() : selected.first();
        row = current.isValid() ? current.row() : -1;
        const QRect cell = row >= 0 ? grid_.visualRect(grid_.model()->index(row, 0)) : QRect();
        at = grid_.viewport()->mapToGlobal(cell.isValid() ? cell.bottomLeft() : QPoint(0, 0));
    }
    // The event ends here even when no menu follows, so neither the grid nor its parent handles it
    // again.
    event->accept();
    if (row < 0 || row >= sessionRows_()) return true;
    row_ = row;
    // Opened by the keyboard, Return chooses at once.
    menu_->popup(at, context->reason() == QContextMenuEvent::Keyboard ? ActionNote : nullptr);
    return true;
}

}  // namespace vel
