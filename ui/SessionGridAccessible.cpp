/*
 * Presents the session grid, or a table view that asked for it, to assistive technology as a table
 * of cells with column headers. Qt asks the factory for a view's interface; that table then makes
 * cells and headers on demand, registers them with QAccessible and remembers them by id, the cells
 * up to a limit. A relay owned by the view turns its selection and data changes into accessibility
 * events and drops the cells when the model changes shape. The relay is connected by the table's
 * own queries, so nothing is heard before the first of them. Cells and headers hold a position,
 * not data, and read the model when asked.
 */
#include "ui/SessionGridAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <unordered_map>

#include "ui/AccessibleListening.h"
#include "ui/SessionGridModel.h"
#include "ui/SessionGridView.h"

namespace vel {

namespace {

const QString kGridName = QStringLiteral("Previous sessions");
// Dynamic property that marks a table view as wanting the table interface; set on the view before
// its interface is asked for, and read by the factory.
const char* const kTableProperty = "velAccessibleTable";
// Raised and lowered by GridCell's constructor and destructor, so it counts the cells of every
// grid together; headers are not in it.
int liveCells = 0;

class GridTable;

// The interface of the grid that a cell or header belongs to, while the grid lives.
GridTable* TableOf(const QPointer<QAbstractItemView>& view);

// The view's header of the columns: the session grid's own or a table view's.
QHeaderView* ColumnHeader(const QAbstractItemView* view) {
    // Any other kind of view gives null, so callers check the result before they use it.
    if (const auto* grid = qobject_cast<const SessionGridView*>(view))
        return grid->horizontalHeader();
    if (const auto* table = qobject_cast<const QTableView*>(view)) return table->horizontalHeader();
    return nullptr;
}

// A column's header: "Session begin" or "Session length".
class GridHeaderCell final : public QAccessibleInterface {
public:
    GridHeaderCell(QAbstractItemView* view, int column) : view_(view), column_(column) {}

    bool isValid() const override {
        // view_ turns null when the view is destroyed, so a header that outlives its view answers
        // as invalid instead of reaching into it.
        return view_ && view_->model() && column_ < view_->model()->columnCount();
    }
    // There is no QObject behind a header, so Qt cannot tie its life to one: the table registers
    // it by id and deletes it by that id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return QString();
        return view_->model()->headerData(column_, Qt::Horizontal).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QHeaderView* header = ColumnHeader(view_);
        if (!isValid() || !header) return QRect();
        // The section's position already takes horizontal scrolling into account: a second column
        // after one 120 pixels wide, scrolled by 20, starts at 100. It is relative to the header's
        // viewport, hence the mapping through that viewport and not the grid's.
        const QRect local(header->sectionViewportPosition(column_), 0, header->sectionSize(column_),
                          header->height());
        return QRect(header->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const QHeaderView* header = ColumnHeader(view_);
        if (!view_ || !view_->isVisible() || !header || header->isHidden()) state.invisible = true;
        if (view_ && !view_->isEnabled()) state.disabled = true;
        return state;
    }
    int Column() const { return column_; }
    const QAbstractItemView* View() const { return view_.data(); }

private:
    QPointer<QAbstractItemView> view_;
    int column_;
};

// One cell: its text is the model's display text, read when asked for.
class GridCell final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCell(QAbstractItemView* view, int row, int column)
        : view_(view), row_(row), column_(column) {
        ++liveCells;
    }
    ~GridCell() override { --liveCells; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        // Name is the one kind of text a cell has; descriptions, values and the rest come back
        // empty, as does the name of a cell whose row is gone.
        if (t != QAccessible::Name || !isValid()) return QString();
        return Index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return QRect();
        // visualRect is relative to the viewport, so a cell scrolled out of sight still gets a
        // rectangle, lying outside the view; state() tells it apart as offscreen.
        const QRect local = view_->visualRect(Index());
        return QRect(view_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    // The cast to the exact base matters: the table cell interface is a second base with its own
    // address inside the object, and the void pointer loses the type. Returning plain this would
    // hand the caller the wrong address.
    void* interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override {
        // isValid() comes first because Index() reads the view and its model without checking
        // either.
        return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(Index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    const QAbstractItemView* View() const { return view_.data(); }

private:
    // Needs a live view with a model; callers test isValid() before they come here.
    QModelIndex Index() const { return view_->model()->index(row_, column_, view_->rootIndex()); }

    QPointer<QAbstractItemView> view_;
    int row_;
    int column_;
};

// Hears the view's selection and model while an interface for it exists, and
// passes on what assistive technology should hear, while it listens.
class GridRelay final : public QObject {
public:
    // Being the view's child, the relay dies with the view at the latest; the table deletes it
    // earlier if the table goes first. That is why the plain pointers to both can be kept.
    GridRelay(QAbstractItemView* view, GridTable* table)
        : QObject(view), view_(view), table_(table) {}
    // Connects to the model and selection the view has now, if they changed.
    void Track();

private:
    void CurrentChanged(const QModelIndex& current);
    void SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QAbstractItemView* view_;
    GridTable* table_;
    // These turn null when their object is destroyed. A new model that happens to get the old
    // one's address is therefore still seen as a change, and Track() does not disconnect from a
    // dead object.
    QPointer<QAbstractItemModel> model_;
    QPointer<QItemSelectionModel> selection_;
};

class GridTable final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridTable(QAbstractItemView* view)
        : QAccessibleWidget(view, QAccessible::Table), view_(view) {
        // Connected when first asked for a cell: made while no one listens, the
        // interface hears nothing.
        relay_ = new GridRelay(view, this);
    }
    ~GridTable() override {
        // Registered interfaces are not freed with the containers that hold their ids, so cells
        // and headers are each deleted by id here.
        ForgetCells();
        // An id of 0 is a column whose header was never asked for.
        for (QAccessible::Id id : headers_)
            if (id) QAccessible::deleteAccessibleInterface(id);
        // The view owns the relay; it may be going already.
        delete relay_.data();
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        // The fixed name is a fallback for the session grid alone: a name set on the widget wins,
        // and other table views keep what QAccessibleWidget gives.
        if (t == QAccessible::Name && view_->accessibleName().isEmpty() && SessionGrid())
            return kGridName;
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const auto mode = view_->selectionMode();
        state.multiSelectable = mode == QAbstractItemView::MultiSelection ||
                                mode == QAbstractItemView::ExtendedSelection;
        state.extSelectable = mode == QAbstractItemView::ExtendedSelection;
        return state;
    }

    // Children: the cells, row by row. The column headers are reached through
    // each cell and as the columns' descriptions: AT-SPI's table takes a child's
    // index over the column count for its row.
    int childCount() const override { return Columns() * rowCount(); }
    QAccessibleInterface* child(int index) const override {
        const int columns = Columns();
        // Also keeps the division below from a column count of zero. With two columns, index 5 is
        // row 2, column 1; ChildIndex() is the reverse and the two must agree.
        if (index < 0 || columns == 0 || index >= childCount()) return nullptr;
        return cellAt(index / columns, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        if (child->role() == QAccessible::Cell) {
            // The role alone does not prove that the cell is this table's: another view's cell has
            // the same role, and its row and column would give a believable but wrong index.
            // Headers are not children and fall through to -1.
            const auto* cell = dynamic_cast<const GridCell*>(child);
            if (!cell || cell->View() != view_) return -1;
            return ChildIndex(cell->rowIndex(), cell->columnIndex());
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint global(x, y);
        const QHeaderView* header = ColumnHeader(view_);
        const QPoint inHeader = header ? header->viewport()->mapFromGlobal(global) : QPoint();
        // The header is tried first, in its own viewport's coordinates. A point right of the last
        // section has no logical index (-1) and gives null. A point on the grid's blank row passes
        // indexAt() but is refused by cellAt(), which counts sessions only.
        if (header && header->isVisible() && header->viewport()->rect().contains(inHeader)) {
            const int column = header->logicalIndexAt(inHeader.x());
            return column >= 0 ? HeaderCell(column) : nullptr;
        }
        const QModelIndex index = view_->indexAt(view_->viewport()->mapFromGlobal(global));
        if (!index.isValid()) return nullptr;
        return cellAt(index.row(), index.column());
    }
    QAccessibleInterface* focusChild() const override {
        relay_->Track();
        // Without keyboard focus in the view the current cell is not the focused one, so no child
        // is named.
        if (!view_->hasFocus()) return nullptr;
        const QModelIndex current = view_->currentIndex();
        return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
    }

    // --- the table ---
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Must come before the lookup: if the view has a new model, this empties the cache, and a
        // cell made for the old model is not handed out under the same position.
        relay_->Track();
        if (row < 0 || column < 0 || row >= rowCount() || column >= Columns()) return nullptr;
        const qint64 key = Key(row, column);
        // Repeated requests for a position get the same interface and id, so a client can
        // recognise the cell while it is kept.
        if (const auto found = cells_.find(key); found != cells_.end())
            return QAccessible::accessibleInterface(found->second);
        // Makes room for one more, dropping cells in the order they were made, however recently
        // they were used. Deleting the interface destroys the cell, so a pointer from here holds
        // only until its cell is dropped or forgotten; keep the id or the position for longer use.
        while (static_cast<int>(order_.size()) >= kSessionGridCellsKept) {
            const auto oldest = cells_.find(order_.front());
            order_.pop_front();
            // A key with no cell left is just taken off the queue, and the loop looks at the next
            // one.
            if (oldest == cells_.end()) continue;
            QAccessible::deleteAccessibleInterface(oldest->second);
            cells_.erase(oldest);
        }
        auto* cell = new GridCell(view_, row, column);
        // Registering hands the cell to QAccessible, which owns it from here on; the map keeps the
        // id alone. The key goes into both containers, which are always emptied together.
        cells_.emplace(key, QAccessible::registerAccessibleInterface(cell));
        order_.push_back(key);
        return cell;
    }
    // Selection is counted in whole rows: three selected rows of two columns are six cells.
    int selectedCellCount() const override { return selectedRowCount() * Columns(); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            for (int column = 0; column < Columns(); ++column) cells.append(cellAt(row, column));
        return cells;
    }
    QString columnDescription(int column) const override {
        if (!view_->model()) return QString();
        return view_->model()->headerData(column, Qt::Horizontal).toString();
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return Columns(); }
    int rowCount() const override {
        // Nearly every query asks for the row count, so connecting here means that a client's
        // first question is enough to start the relay.
        relay_->Track();
        const QAbstractItemModel* model = view_->model();
        if (!model) return 0;
        // The grid's blank row, there when a project has no sessions, is no session.
        if (const auto* sessions = qobject_cast<const SessionGridModel*>(model))
            return sessions->SessionRows();
        return model->rowCount(view_->rootIndex());
    }
    QList<int> selectedColumns() const override {
        // A column is selected when each of its rows is: in this grid, where a
        // whole row is selected at a time, when its only row is selected.
        QList<int> columns;
        // Two or more rows give an empty list even if all of them are selected.
        if (rowCount() == 1 && isRowSelected(0))
            for (int column = 0; column < Columns(); ++column) columns.append(column);
        return columns;
    }
    QList<int> selectedRows() const override {
        QList<int> rows;
        const QItemSelectionModel* selection = view_->selectionModel();
        if (!selection) return rows;
        const int count = rowCount();
        // The selection model lists a row only when it is selected across its columns. The bound
        // drops the blank row, which can be selected in the view but is not a row of this table.
        for (const QModelIndex& index : selection->selectedRows())
            if (index.row() < count) rows.append(index.row());
        return rows;
    }
    bool isColumnSelected(int column) const override { return selectedColumns().contains(column); }
    bool isRowSelected(int row) const override {
        const QItemSelectionModel* selection = view_->selectionModel();
        // The bound makes the blank row answer as not selected, in step with selectedRows(). A row
        // inside it also proves that the view has a model, which selectRow() relies on.
        if (!selection || row < 0 || row >= rowCount()) return false;
        return selection->isRowSelected(row, view_->rootIndex());
    }
    bool selectRow(int row) override {
        QItemSelectionModel* selection = view_->selectionModel();
        if (!selection || row < 0 || row >= rowCount()) return false;
        const QModelIndex index = view_->model()->index(row, 0, view_->rootIndex());
        // Moves the current index as well as the selection, so keyboard focus inside the grid
        // follows the assistive tool's choice. ClearAndSelect replaces the rows selected before,
        // whatever the view's selection mode.
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    // The session grid always keeps one row selected.
    bool unselectRow(int row) override {
        QItemSelectionModel* selection = view_->selectionModel();
        // Row 0 of an empty table is refused here too, so the index below is made for a row that
        // exists.
        if (SessionGrid() || !selection || row < 0 || row >= rowCount()) return false;
        selection->select(view_->model()->index(row, 0, view_->rootIndex()),
                          QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override {
        // Changed data leaves each cell at its position, and a cell reads its text afresh, so it
        // can stay. After any other change a position may mean another row.
        if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
            ForgetCells();
    }

    // The cells made so far belong to rows that may be gone.
    void ForgetCells() {
        // Headers are left alone: they are tied to a column number, and their text and validity
        // are read from the model on each request.
        for (const auto& [key, id] : cells_) QAccessible::deleteAccessibleInterface(id);
        cells_.clear();
        order_.clear();
    }
    // The interfaces made for cells in the range, without making any.
    QList<QAccessibleInterface*> MadeCells(const QItemSelectionRange& range) const {
        QList<QAccessibleInterface*> made;
        // Walks the cells that exist, not the range, so a change reported for thousands of rows
        // costs no more than the cells kept. Both ends of the range are included: rows 3 to 3 and
        // columns 0 to 1 match up to two cells.
        for (const auto& [key, id] : cells_) {
            QAccessibleInterface* cell = QAccessible::accessibleInterface(id);
            const QAccessibleTableCellInterface* at = cell ? cell->tableCellInterface() : nullptr;
            if (at && range.top() <= at->rowIndex() && at->rowIndex() <= range.bottom() &&
                range.left() <= at->columnIndex() && at->columnIndex() <= range.right())
                made.append(cell);
        }
        return made;
    }
    // With two columns, row 2, column 1 is 5. Headers take no numbers, so the first cell is 0.
    int ChildIndex(int row, int column) const { return row * Columns() + column; }
    // The column's header, made once and kept with the table.
    QAccessibleInterface* HeaderCell(int column) const {
        if (column < 0 || column >= Columns()) return nullptr;
        // Slots are filled as columns are asked for: asking for column 1 first leaves slot 0 at 0,
        // to be made later.
        if (static_cast<int>(headers_.size()) <= column) headers_.resize(column + 1, 0);
        QAccessible::Id& id = headers_[static_cast<std::size_t>(column)];
        if (!id) id = QAccessible::registerAccessibleInterface(new GridHeaderCell(view_, column));
        return QAccessible::accessibleInterface(id);
    }

private:
    bool SessionGrid() const { return qobject_cast<const SessionGridView*>(view_) != nullptr; }
    int Columns() const { return view_->model() ? view_->model()->columnCount() : 0; }
    // Row 2, column 1 gives 513. The column has the low 8 bits, so keys are unique while there are
    // at most 256 columns; row 0, column 256 would equal row 1, column 0. The row is widened
    // before the shift so that a large one does not overflow int.
    static qint64 Key(int row, int column) { return (static_cast<qint64>(row) << 8) | column; }

    QAbstractItemView* view_;
    // Null once the view has deleted its children, which makes the delete in the destructor
    // harmless in either order of destruction.
    QPointer<GridRelay> relay_;
    // Mutable because Qt's interface asks for cells and headers through const methods, which make
    // them on first use.
    mutable std::unordered_map<qint64, QAccessible::Id> cells_;
    mutable std::deque<qint64> order_;  // the order the cells were made in
    mutable std::vector<QAccessible::Id> headers_;
};

GridTable* TableOf(const QPointer<QAbstractItemView>& view) {
    if (!view) return nullptr;
    // Asking may create the interface through the factory. A view that has some other interface
    // gives null, and its cells then count as invalid.
    return dynamic_cast<GridTable*>(QAccessible::queryAccessibleInterface(view.data()));
}

bool GridCell::isValid() const {
    if (!view_ || !view_->model()) return false;
    const GridTable* grid = TableOf(view_);
    // Measured by the table's row count, not the model's, so a cell is never valid on the blank
    // row.
    return grid && row_ < grid->rowCount() && column_ < grid->columnCount();
}

QAccessible::State GridCell::state() const {
    QAccessible::State state;
    // An invalid cell reports nothing else: the lines below need the view, its model and an index
    // that exists.
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    // One cell at most is focused: the current one, and only while the view itself has the
    // keyboard focus.
    state.focused = view_->hasFocus() && view_->currentIndex() == Index();
    state.active = state.focused;
    if (!view_->isEnabled()) state.disabled = true;
    const QRect shown = view_->visualRect(Index());
    // A hidden view makes the cell invisible; a visible view with the cell scrolled out makes it
    // offscreen. A cell partly in view counts as shown.
    if (!view_->isVisible()) {
        state.invisible = true;
    } else if (!view_->viewport()->rect().intersects(shown)) {
        state.offscreen = true;
    }
    return state;
}

QList<QAccessibleInterface*> GridCell::columnHeaderCells() const {
    GridTable* grid = TableOf(view_);
    if (!grid || !isValid()) return {};
    QAccessibleInterface* header = grid->HeaderCell(column_);
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

void GridRelay::Track() {
    QAbstractItemModel* model = view_->model();
    // Cheap when nothing changed, so queries can call it freely. On the first call model_ is null,
    // and a view with a model connects here.
    if (model != model_) {
        // The nulls stand for any signal and any slot, so the old model loses its hold on the
        // relay in one call.
        if (model_) disconnect(model_, nullptr, this, nullptr);
        model_ = model;
        if (model) {
            connect(model, &QAbstractItemModel::dataChanged, this, &GridRelay::DataChanged);
            // Rows that come and go leave the cells made for them behind.
            const auto forget = [this] { table_->ForgetCells(); };
            // Cells are kept by position: after a row is inserted at the top, the cell kept for
            // row 2 would speak for a different session.
            connect(model, &QAbstractItemModel::modelReset, this, forget);
            connect(model, &QAbstractItemModel::layoutChanged, this, forget);
            connect(model, &QAbstractItemModel::rowsInserted, this, forget);
            connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
        }
        table_->ForgetCells();
    }
    // Looked at apart from the model, since a view can be given a new selection model while its
    // model stays.
    QItemSelectionModel* selection = view_->selectionModel();
    if (selection != selection_) {
        if (selection_) disconnect(selection_, nullptr, this, nullptr);
        selection_ = selection;
        if (selection) {
            connect(selection, &QItemSelectionModel::currentChanged, this,
                    [this](const QModelIndex& current) { CurrentChanged(current); });
            connect(selection, &QItemSelectionModel::selectionChanged, this,
                    &GridRelay::SelectionChanged);
        }
    }
}

void GridRelay::CurrentChanged(const QModelIndex& current) {
    if (!AccessibilityListens() || !view_->hasFocus() || !current.isValid()) return;
    // The blank row can become current, but it has no child index to announce.
    if (current.row() >= table_->rowCount()) return;
    QAccessibleEvent event(view_, QAccessible::Focus);
    // The event names the view and a child number; Qt resolves it through child(), which makes the
    // cell if it is not there yet.
    event.setChild(table_->ChildIndex(current.row(), current.column()));
    SendAccessibilityEvent(event);
}

void GridRelay::SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (!AccessibilityListens()) return;
    const int rows = table_->rowCount();
    const auto firstIn = [rows](const QItemSelection& selection) -> QModelIndex {
        // Takes the first range that starts on a session and its top left cell to stand for the
        // row; a range on the blank row is passed over.
        for (const QItemSelectionRange& range : selection)
            if (range.isValid() && range.top() < rows) return range.topLeft();
        return QModelIndex();
    };
    // One row at a time: the new one replaces the old.
    if (const QModelIndex now = firstIn(selected); now.isValid()) {
        QAccessibleEvent event(view_, QAccessible::Selection);
        event.setChild(table_->ChildIndex(now.row(), now.column()));
        SendAccessibilityEvent(event);
    } else if (const QModelIndex gone = firstIn(deselected); gone.isValid()) {
        QAccessibleEvent event(view_, QAccessible::SelectionRemove);
        event.setChild(table_->ChildIndex(gone.row(), gone.column()));
        SendAccessibilityEvent(event);
    }
}

// A cell's name is its display text, so changed data is told as a changed name. The event carries
// the cell's interface itself, since it has no QObject to name.
void GridRelay::DataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    if (!AccessibilityListens() || !topLeft.isValid() || !bottomRight.isValid()) return;
    // Only a cell that was asked for can be known to anyone; a tick changes one.
    for (QAccessibleInterface* cell :
         table_->MadeCells(QItemSelectionRange(topLeft, bottomRight))) {
        QAccessibleEvent event(cell, QAccessible::NameChanged);
        SendAccessibilityEvent(event);
    }
}

QAccessibleInterface* GridFactory(const QString& className, QObject* object) {
    // Qt tries the object's class name and then those of its base classes, so a subclass arrives
    // here under its parent's name too. Null means not ours, and Qt goes on looking.
    if (className == QLatin1String(SessionGridView::staticMetaObject.className())) {
        auto* view = qobject_cast<SessionGridView*>(object);
        return view ? new GridTable(view) : nullptr;
    }
    // A table view of the program's that asked for this interface.
    if ((className == QLatin1String("QTableWidget") || className == QLatin1String("QTableView")) &&
        object->property(kTableProperty).toBool()) {
        auto* view = qobject_cast<QTableView*>(object);
        return view ? new GridTable(view) : nullptr;
    }
    return nullptr;
}

void InstallFactory() {
    // A local static is initialised on the first call alone, so the factory is installed once
    // however many views are set up.
    static const bool installed = [] {
        QAccessible::installFactory(&GridFactory);
        return true;
    }();
    (void)installed;
}

// An event sent before the view was known as a table may have made a plain
// widget's interface for it; asked now, the table's own comes back.
void DropPlainInterface(QAbstractItemView& view) {
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&view);
    // The query above may itself have made the table through the factory, and that one stays. Any
    // other interface is removed from Qt's cache, so the next query runs the factory again.
    if (made && !dynamic_cast<GridTable*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace

void MakeSessionGridAccessible(SessionGridView& view) {
    // The factory must be in place first: the query in DropPlainInterface() would otherwise make a
    // plain interface again.
    InstallFactory();
    DropPlainInterface(view);
}

void MakeTableAccessible(QTableView& view) {
    InstallFactory();
    // Set before the query below, because the factory decides by this property.
    view.setProperty(kTableProperty, true);
    DropPlainInterface(view);
}

int LiveSessionGridCells() {
    return liveCells;
}

}  // namespace vel
