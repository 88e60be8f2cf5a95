#pragma once
// The session grid's context menu, opened by a right click on a row or by the Menu
// key (Shift+F10) on the selected row: "Note…" for that session.

#include <QObject>
#include <functional>

class QAbstractItemView;
class QAction;
class QMenu;

namespace vel {

class SessionGridMenu final : public QObject {
    Q_OBJECT
public:
    // Watches grid; noteAsked(row) is called with the row chosen, for a row that
    // stands for a session (sessionRows() says how many there are).
    SessionGridMenu(QAbstractItemView& grid, std::function<int()> sessionRows,
                    std::function<void(int row)> noteAsked);
    ~SessionGridMenu() override;

    QMenu& Menu() { return *menu_; }
    QAction* ActionNote = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView& grid_;
    std::function<int()> sessionRows_;
    std::function<void(int)> noteAsked_;
    QMenu* menu_;
    int row_ = -1;
};

}  // namespace vel
