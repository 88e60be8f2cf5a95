// The session grid as assistive technology reads it, asked in-process: a table
// with its headers, one row per session, the cells' shown texts, the selected
// and current row, and the events it sends only while someone listens.
#include "ui/SessionGridAccessible.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <memory>
#include <vector>

#include "core/ProjectFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"
#include "ui/AccessibleListening.h"
#include "ui/SessionGridModel.h"
#include "ui/SessionGridView.h"

namespace vel {
namespace {

// A copy of what one event said, since the event itself does not outlive the call that delivers
// it. Name is read at that moment too, so a later change to the cell cannot alter what was
// recorded.
struct Heard {
    QAccessible::Event Type;
    QObject* Object;
    int Child;
    QString Name;  // of the interface the event is about
};

// Hear is handed over as a plain function and carries no state of its own, so the running test's
// list is reached through this pointer. Null means that events are dropped.
std::vector<Heard>* heard = nullptr;

// Appends one record per event to the listening test's list. An event with no interface behind it
// is still recorded, with an empty name.
void Hear(QAccessibleEvent& event) {
    if (!heard) return;
    QAccessibleInterface* iface = event.accessibleInterface();
    heard->push_back({event.type(), event.object(), event.child(),
                      iface ? iface->text(QAccessible::Name) : QString()});
}

// Feeds sessions through a real project file, list and model into a real view, then asks Qt for
// the view's accessible interface in the same process. Declaration order matters: list uses dir
// and clock, and model uses list, so each must be built after what it refers to and destroyed
// before it.
class SessionGridAccessibleTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeClock clock;
    SessionList list{DefaultFileSystem(), clock, dir.Path()};
    SessionGridModel model{list, DefaultFormatSettings()};
    std::unique_ptr<SessionGridView> view;
    std::vector<Heard> events;

    SessionGridAccessibleTest() {
        view = std::make_unique<SessionGridView>();
        view->setModel(&model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->resize(237, 257);
    }
    // Listening ends first, because events is declared last and so is destroyed first: heard must
    // not point at it any longer. The view goes next, while the model it shows still exists.
    ~SessionGridAccessibleTest() override {
        Listen(false);
        view.reset();
    }

    // Someone listens (or stops); what they hear goes to events.
    void Listen(bool on) {
        // The pointer and the hook are set together; either one alone would record nothing.
        heard = on ? &events : nullptr;
        SetAccessibilityHearerForTests(on ? &Hear : nullptr);
    }
    // Replaces all sessions: they are written as project "p", loaded into the list, and the model
    // is then told to refill. A test may call it again to see the rows change under a living view.
    void Open(const std::vector<TSession>& sessions) {
        dir.Write("p.velp", EncodeSessions(sessions));
        list.LoadProject("p");
        model.Refill();
    }
    QAccessibleInterface* Grid() const { return QAccessible::queryAccessibleInterface(view.get()); }
    QAccessibleTableInterface* Table() const { return Grid()->tableInterface(); }
    // The placeholder tells a missing cell from one whose text is empty.
    QString Text(int row, int column) const {
        QAccessibleInterface* cell = Table()->cellAt(row, column);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>");
    }
    // Makes the row's first cell current and selects the whole row in one call, so the current row
    // and the selected row stay the same.
    void SelectRow(int row) const {
        view->selectionModel()->setCurrentIndex(
            model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    int Count(QAccessible::Event type) const {
        int n = 0;
        for (const Heard& h : events) n += h.Type == type;
        return n;
    }
    // What the grid's interface sends of its own.
    int GridEvents() const {
        return Count(QAccessible::Selection) + Count(QAccessible::SelectionRemove) +
               Count(QAccessible::Focus) + Count(QAccessible::NameChanged);
    }
};

TEST_F(SessionGridAccessibleTest, IsANamedTableWithTheColumnHeadersAndARowPerSession) {
    // Times are in days, with the time of day as the fraction: 46000.25 is a quarter past
    // midnight's day count, 06:00. Lengths use the same unit, so 1.0 / 24 is one hour. The second
    // begin falls on midnight and is shown without a time; the third length stays at 27 hours and
    // does not turn into days.
    Open({{46000.25, 1.0 / 24 + 5 * kOneSecond}, {46001.0, 0}, {46002.5, 27 * kOneHour}});
    QAccessibleInterface* grid = Grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->text(QAccessible::Name), "Previous sessions");
    ASSERT_NE(grid->tableInterface(), nullptr);
    EXPECT_EQ(Table()->rowCount(), 3);
    EXPECT_EQ(Table()->columnCount(), 2);
    EXPECT_EQ(Table()->columnDescription(0), "Session begin");
    EXPECT_EQ(Table()->columnDescription(1), "Session length");

    const struct {
        int Row, Column;
        const char* Shown;
    } cells[] = {
        {0, 0, "2025-12-09 06:00:00"}, {0, 1, "1h 0m 5s"},
        {1, 0, "2025-12-10"},          {1, 1, "0h 0m 0s"},
        {2, 0, "2025-12-11 12:00:00"}, {2, 1, "27h 0m 0s"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.Shown);
        EXPECT_EQ(Text(c.Row, c.Column), QString::fromLatin1(c.Shown));
        EXPECT_EQ(Text(c.Row, c.Column),
                  model.data(model.index(c.Row, c.Column)).toString());  // as the grid shows it
        QAccessibleInterface* cell = Table()->cellAt(c.Row, c.Column);
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        QAccessibleTableCellInterface* at = cell->tableCellInterface();
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->rowIndex(), c.Row);
        EXPECT_EQ(at->columnIndex(), c.Column);
        EXPECT_EQ(at->table(), grid);
        EXPECT_EQ(cell->parent(), grid);
        const QList<QAccessibleInterface*> headers = at->columnHeaderCells();
        ASSERT_EQ(headers.size(), 1);
        EXPECT_EQ(headers[0]->role(), QAccessible::ColumnHeader);
        EXPECT_EQ(headers[0]->text(QAccessible::Name),
                  c.Column == 0 ? "Session begin" : "Session length");
        // As a child: the cells row by row, as AT-SPI numbers a table's children.
        const int index = grid->indexOfChild(cell);
        // With two columns, cell (2, 1) is child 2 * 2 + 1 = 5. The headers are not counted among
        // the children, so three rows give six children, 0 to 5.
        EXPECT_EQ(index, c.Row * 2 + c.Column);
        EXPECT_EQ(grid->child(index), cell);
    }
    EXPECT_EQ(grid->childCount(), 6);
    EXPECT_EQ(grid->child(6), nullptr);
    EXPECT_EQ(grid->indexOfChild(grid->child(5)), 5);
    // A row or column outside the table gives null, below zero as well as past the end.
    EXPECT_EQ(Table()->cellAt(3, 0), nullptr);
    EXPECT_EQ(Table()->cellAt(0, 2), nullptr);
    EXPECT_EQ(Table()->cellAt(-1, 0), nullptr);
}

TEST_F(SessionGridAccessibleTest, AnEmptyGridHasItsHeadersAndNoRows) {
    // The grid's one blank row is shown, yet it is no session.
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(Table()->rowCount(), 0);
    EXPECT_EQ(Table()->columnCount(), 2);
    EXPECT_EQ(Grid()->childCount(), 0);
    EXPECT_EQ(Table()->columnDescription(0), "Session begin");
    EXPECT_EQ(Table()->columnDescription(1), "Session length");
    EXPECT_EQ(Table()->cellAt(0, 0), nullptr);
    // The view can select the blank row like any other, yet the interface must not report it as a
    // selected session.
    SelectRow(0);
    EXPECT_TRUE(Table()->selectedRows().isEmpty());
    EXPECT_EQ(Table()->selectedCellCount(), 0);
    EXPECT_FALSE(Table()->selectRow(0));
}

TEST_F(SessionGridAccessibleTest, ReportsTheSelectedAndTheCurrentRow) {
    Open({{46000.25, 0}, {46000.5, 0}, {46000.75, 0}});
    view->show();
    // A widget has the keyboard focus only while its window is the active one, so this comes
    // before setFocus.
    QApplication::setActiveWindow(view.get());
    view->setFocus();
    SelectRow(1);
    EXPECT_EQ(Table()->selectedRows(), QList<int>{1});
    EXPECT_EQ(Table()->selectedRowCount(), 1);
    // One selected row times two columns.
    EXPECT_EQ(Table()->selectedCellCount(), 2);
    EXPECT_TRUE(Table()->isRowSelected(1));
    EXPECT_FALSE(Table()->isRowSelected(0));
    EXPECT_TRUE(Table()->selectedColumns().isEmpty());  // one row of three
    for (int column = 0; column < 2; ++column) {
        EXPECT_TRUE(Table()->cellAt(1, column)->tableCellInterface()->isSelected());
        EXPECT_TRUE(Table()->cellAt(1, column)->state().selected);
        EXPECT_FALSE(Table()->cellAt(0, column)->state().selected);
    }
    if (view->hasFocus()) {
        QAccessibleInterface* focused = Grid()->focusChild();
        ASSERT_NE(focused, nullptr);
        // Focus belongs to the current cell alone, and SelectRow makes column 0 current; selection
        // covers both cells of the row.
        EXPECT_EQ(focused, Table()->cellAt(1, 0));
        EXPECT_TRUE(focused->state().focused);
        EXPECT_FALSE(Table()->cellAt(1, 1)->state().focused);
    } else {
        ADD_FAILURE() << "the offscreen grid did not take the focus";
    }

    // Asked to, the table selects a row as a click does.
    EXPECT_TRUE(Table()->selectRow(2));
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_EQ(Table()->selectedRows(), QList<int>{2});
    EXPECT_FALSE(Table()->unselectRow(2));  // the grid keeps a row selected
    EXPECT_EQ(Table()->selectedRows(), QList<int>{2});
    const QList<QAccessibleInterface*> selected = Table()->selectedCells();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0], Table()->cellAt(2, 0));
}

TEST_F(SessionGridAccessibleTest, ChangesAreSentOnlyWhileSomeoneListens) {
    Open({{46000.25, 0}, {46000.5, 0}});
    view->show();
    QApplication::setActiveWindow(view.get());
    view->setFocus();
    ASSERT_TRUE(view->hasFocus());

    // No one listens: a selection, a new current row and a tick send nothing.
    ASSERT_FALSE(AccessibilityListens());
    // Asking creates the cell, so the length change below concerns a cell already handed out, the
    // kind that is announced once someone listens.
    QAccessibleInterface* length = Table()->cellAt(1, 1);  // asked for once
    SelectRow(1);
    list.SetSessionLength(1, 3 * kOneSecond);
    // Setting the length changes only the list; this call passes the change on to whoever watches
    // the model.
    model.LengthChanged(1);
    EXPECT_TRUE(events.empty());

    Listen(true);
    length = Table()->cellAt(1, 1);
    // Row 1 was selected and current, so this changes both and must bring exactly one event of
    // each kind.
    SelectRow(0);
    ASSERT_EQ(Count(QAccessible::Selection), 1);
    ASSERT_EQ(Count(QAccessible::Focus), 1);
    for (const Heard& h : events) {
        if (h.Type != QAccessible::Selection && h.Type != QAccessible::Focus) continue;
        EXPECT_EQ(h.Object, view.get());
        EXPECT_EQ(h.Child, 0);  // the cell (0, 0)
        EXPECT_EQ(h.Name, "2025-12-09 06:00:00");
    }

    // The counting session's length: its cell, which was asked for, is renamed.
    events.clear();
    list.SetSessionLength(1, 4 * kOneSecond);
    model.LengthChanged(1);
    ASSERT_EQ(Count(QAccessible::NameChanged), 1);
    for (const Heard& h : events) {
        if (h.Type == QAccessible::NameChanged) {
            EXPECT_EQ(h.Name, "0h 0m 4s");
        }
    }
    EXPECT_EQ(length->text(QAccessible::Name), "0h 0m 4s");

    // A cell no one asked for has no one to tell.
    events.clear();
    // Only the length cell of row 1 was asked for above. Row 0's length is first read by the Text
    // call below, and that read must already give the new value.
    list.SetSessionLength(0, 9 * kOneSecond);
    model.LengthChanged(0);
    EXPECT_EQ(Count(QAccessible::NameChanged), 0);
    EXPECT_EQ(Text(0, 1), "0h 0m 9s");
}

TEST_F(SessionGridAccessibleTest, ARefillDropsTheCellsMadeForTheOldRows) {
    Open({{46000.25, 0}, {46000.5, 0}});
    // Counts are compared with this starting value, so cells that are alive for other reasons do
    // not matter.
    const int before = LiveSessionGridCells();
    Text(0, 0);
    Text(1, 1);
    EXPECT_EQ(LiveSessionGridCells(), before + 2);
    Text(1, 1);  // kept, not made again
    EXPECT_EQ(LiveSessionGridCells(), before + 2);
    // The refill destroys the cells, so a pointer got from cellAt must not be used after it.
    Open({{46000.75, 0}});
    EXPECT_EQ(LiveSessionGridCells(), before);
    EXPECT_EQ(Table()->rowCount(), 1);
    EXPECT_EQ(Text(0, 0), "2025-12-09 18:00:00");
    // The Text call just above made one cell for the new row; it must go with the view.
    view.reset();
    EXPECT_EQ(LiveSessionGridCells(), before);
}

TEST_F(SessionGridAccessibleTest, AMillionRowsAnswerForAnyRowWithAFewCells) {
    constexpr int kRows = 1'000'000;
    std::vector<TSession> sessions(kRows);
    // Each length is the row number in seconds, which makes every row's text predictable: row
    // 500,000 is 138 * 3600 + 53 * 60 + 20 seconds, shown as 138h 53m 20s.
    for (int i = 0; i < kRows; ++i) sessions[i] = {40000.0 + i * 0.01, i * kOneSecond};
    Open(sessions);
    const int before = LiveSessionGridCells();
    ASSERT_EQ(Table()->rowCount(), kRows);
    EXPECT_EQ(Grid()->childCount(), kRows * 2);
    const int middle = kRows / 2;
    EXPECT_EQ(Text(middle, 1), model.data(model.index(middle, 1)).toString());
    EXPECT_EQ(Text(middle, 1), "138h 53m 20s");
    EXPECT_EQ(Grid()->child(middle * 2 + 1)->text(QAccessible::Name), "138h 53m 20s");
    // The middle cell was reached three times, by row and column and by child number, and is still
    // one cell.
    EXPECT_EQ(LiveSessionGridCells(), before + 1);

    // Walking far more cells than are kept keeps no more than that.
    for (int row = 0; row < 4 * kSessionGridCellsKept; ++row) {
        // Jumps about the table instead of reading neighbours. 997 shares no factor with
        // 1,000,000, so no row comes twice within a million steps and each step needs another
        // cell.
        const int at = row * 997 % kRows;
        ASSERT_EQ(Text(at, 0), model.data(model.index(at, 0)).toString());
    }
    EXPECT_LE(LiveSessionGridCells() - before, kSessionGridCellsKept);
    // Dropping older cells must not stop a row from being answered; this one is the last valid
    // row.
    EXPECT_EQ(Text(kRows - 1, 1), model.data(model.index(kRows - 1, 1)).toString());
}

// A table view of the program's (the report's totals) reads the same way, where
// Qt's own interface numbers its children from the headers.
TEST(TableAccessibleTest, ATableViewReadsAsATableOfItsCellsRowByRow) {
    QTableWidget table(3, 2);
    table.setHorizontalHeaderLabels({QStringLiteral("Period"), QStringLiteral("Total")});
    for (int row = 0; row < 3; ++row) {
        table.setItem(row, 0, new QTableWidgetItem(QStringLiteral("Week %1").arg(row + 1)));
        table.setItem(row, 1, new QTableWidgetItem(QStringLiteral("%1h 0m 0s").arg(row)));
    }
    table.setAccessibleName(QStringLiteral("Totals"));
    // Called before the first query, because Qt keeps the interface it first hands out for an
    // object.
    MakeTableAccessible(table);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&table);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->tableInterface(), nullptr);
    EXPECT_EQ(grid->role(), QAccessible::Table);
    EXPECT_EQ(grid->text(QAccessible::Name), "Totals");
    EXPECT_EQ(grid->tableInterface()->rowCount(), 3);
    EXPECT_EQ(grid->childCount(), 6);
    // Child 5 is row 2, column 1, the last cell, as in the session grid; were the headers counted,
    // this number would land on an earlier cell.
    QAccessibleInterface* last = grid->child(5);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(QAccessible::Name), "2h 0m 0s");
    EXPECT_EQ(last->tableCellInterface()->rowIndex(), 2);
    EXPECT_EQ(last->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name),
              "Total");
    EXPECT_EQ(grid->indexOfChild(grid->tableInterface()->cellAt(1, 0)), 2);
    EXPECT_TRUE(grid->tableInterface()->selectRow(1));
    EXPECT_EQ(grid->tableInterface()->selectedRows(), QList<int>{1});
    // Unlike the session grid, a QTableWidget in its default selection mode can be left with
    // nothing selected, so here the request succeeds.
    EXPECT_TRUE(grid->tableInterface()->unselectRow(1));
    EXPECT_TRUE(grid->tableInterface()->selectedRows().isEmpty());
}

}  // namespace
}  // namespace vel
