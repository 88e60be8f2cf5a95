/*
 * Shows a table model as rows of equal height, working out each place from row number, row height
 * and scroll offset. The scroll bar counts rows, verticalOffset turns its value into pixels, and
 * RowAt, visualRect and paintEvent build on that offset, so they agree on where a row lies.
 * Columns come from the header, which shares the model and the selection model. RowsChanged caches
 * the row count in rows_ when the model signals a change; updateGeometries then sets the header's
 * place and the bar's range, and a repaint follows.
 */
#include "ui/SessionGridView.h"

#include <QBitArray>
#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

#include "ui/SessionGridAccessible.h"

namespace vel {

namespace {
constexpr int kGridLine = 1;  // the grid's lines take a pixel of each cell
}

SessionGridView::SessionGridView(QWidget* parent) : QAbstractItemView(parent) {
    header_ = new QHeaderView(Qt::Horizontal, this);
    // paintEvent fills the background as it draws the cells, so Qt skips its own
    // background pass and the painter that pass would open.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    header_->setSectionsClickable(true);
    header_->setHighlightSections(true);
    // Cell places are read from the header at each use, so after a resize nothing needs correcting
    // except the geometry and the picture.
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(header_, &QHeaderView::sectionCountChanged, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    connect(header_, &QHeaderView::geometriesChanged, this, [this] { updateGeometries(); });
    MakeSessionGridAccessible(*this);
}

SessionGridView::~SessionGridView() {
    // The header and the model outlive this part of the view by a moment: what
    // they signal then must not reach it.
    disconnect(header_, nullptr, this, nullptr);
    if (model()) disconnect(model(), nullptr, this, nullptr);
}

void SessionGridView::setModel(QAbstractItemModel* model) {
    if (this->model()) disconnect(this->model(), nullptr, this, nullptr);
    // The header first: the view hands its new selection model on to it.
    header_->setModel(model);
    QAbstractItemView::setModel(model);
    if (model) {
        for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, changed, this, &SessionGridView::RowsChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &SessionGridView::RowsChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &SessionGridView::RowsChanged);
    }
    // Runs for a null model too: rows_ falls to 0, and painting and cursor moves then stop early.
    RowsChanged();
}

// Qt refuses a selection model made for another model, so the header must already hold this view's
// model when the call arrives.
void SessionGridView::setSelectionModel(QItemSelectionModel* selectionModel) {
    QAbstractItemView::setSelectionModel(selectionModel);
    header_->setSelectionModel(selectionModel);
}

// Until this runs, rows_ may differ from the model's own count. Hit testing, scrolling and
// painting all go by rows_, and the painter skips an index the model no longer gives.
void SessionGridView::RowsChanged() {
    rows_ = model() ? model()->rowCount(rootIndex()) : 0;
    updateGeometries();
    viewport()->update();
}

void SessionGridView::SetRowHeight(int height) {
    // Several methods divide by the row height, so it never goes below 1.
    rowHeight_ = std::max(1, height);
    updateGeometries();
    viewport()->update();
}

// The header answers with sectionResized, and the constructor's connection then updates the
// geometry and repaints.
void SessionGridView::setColumnWidth(int column, int width) {
    header_->resizeSection(column, width);
}

int SessionGridView::columnWidth(int column) const {
    return header_->sectionSize(column);
}

int SessionGridView::TopRow() const {
    return verticalScrollBar()->value();
}

int SessionGridView::verticalOffset() const {
    // Scrolled to the end, the last row lies on the bottom edge, the first shown
    // maybe cut: the bar counts whole rows, the viewport need not hold whole rows.
    const QScrollBar* bar = verticalScrollBar();
    // With 100 rows of 20 pixels in a viewport 210 high, 10 rows fit and the bar ends at 90. There
    // the offset is 2000 - 210 = 1790, not 1800: row 99 ends on the bottom edge and the lower half
    // of row 89 shows at the top. At 89 the offset is the plain 1780. The product is taken in long
    // long as rows times height may pass the range of int.
    if (bar->maximum() > 0 && bar->value() == bar->maximum())
        return static_cast<int>(std::max<long long>(
            0, static_cast<long long>(rows_) * rowHeight_ - viewport()->height()));
    return TopRow() * rowHeight_;
}

// May be one less than TopRow at the end of the scroll range: an offset of 1790 with rows of 20
// gives 89 while the bar stands at 90. Painting has to start from this row, or the cut one would
// stay blank.
int SessionGridView::FirstShownRow() const {
    return verticalOffset() / rowHeight_;
}

// Can be 0, when there are no rows or the viewport is lower than one row, so callers raise it to 1
// where they need a step.
int SessionGridView::RowsFitting() const {
    return std::min(rows_, viewport()->height() / rowHeight_);
}

int SessionGridView::RowAt(int y) const {
    const long long content = static_cast<long long>(y) + verticalOffset();
    // Negative places are turned away before the division, which rounds toward zero and would make
    // -5 / 20 row 0. With 3 rows of 20 pixels and no offset, y = 59 gives row 2 and y = 60 gives
    // -1.
    if (content < 0 || content >= static_cast<long long>(rows_) * rowHeight_) return -1;
    return static_cast<int>(content / rowHeight_);
}

int SessionGridView::ColumnAt(int x) const {
    return header_->logicalIndexAt(x);
}

// The rectangle leaves out the grid line at the right and bottom: row 3 at height 20 and offset 0
// spans y 60 to 78, with the line at 79. A row scrolled out of the viewport still gets its
// rectangle, outside the viewport's bounds, which moveCursor relies on for paging.
QRect SessionGridView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex() || index.row() >= rows_) return {};
    const int column = index.column();
    return QRect(header_->sectionViewportPosition(column),
                 index.row() * rowHeight_ - verticalOffset(), columnWidth(column) - kGridLine,
                 rowHeight_ - kGridLine);
}

QModelIndex SessionGridView::indexAt(const QPoint& point) const {
    const int row = RowAt(point.y());
    const int column = ColumnAt(point.x());
    if (row < 0 || column < 0 || !model()) return {};
    return model()->index(row, column, rootIndex());
}

void SessionGridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.row() >= rows_) return;
    const int row = index.row();
    // With 0 the sums below would put the top one row past the wanted one, so at least one row is
    // assumed to fit.
    const int fitting = std::max(1, RowsFitting());
    int top = TopRow();
    switch (hint) {
        // With 10 rows fitting and the top at 5, row 20 moves the top to 11, which shows rows 11
        // to 20. A row cut at the top of the fully scrolled grid lies above TopRow, so asking for
        // it scrolls back one step and shows it whole.
        case EnsureVisible:
            if (row < top)
                top = row;
            else if (row >= top + fitting)
                top = row - fitting + 1;
            break;
        case PositionAtTop:
            top = row;
            break;
        // May go below 0, as row 3 with 10 fitting gives -6; the scroll bar's setValue brings it
        // back into range.
        case PositionAtBottom:
            top = row - fitting + 1;
            break;
        case PositionAtCenter:
            top = row - fitting / 2;
            break;
    }
    // A move of the bar repaints the rows (scrollContentsBy); a row already in
    // sight needs no drawing: a tick scrolls to its row every second.
    verticalScrollBar()->setValue(top);
}

QModelIndex SessionGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (!model() || rows_ == 0 || header_->count() == 0) return {};
    const QModelIndex current = currentIndex();
    // Without a current cell, whatever the key, the cursor starts at the first one.
    if (!current.isValid()) return model()->index(0, 0, rootIndex());
    const int last = rows_ - 1;
    const int lastColumn = header_->count() - 1;
    int row = current.row();
    int column = current.column();
    // A page is what the viewport's height spans from the current row's edge.
    const int page = viewport()->height();
    switch (action) {
        case MoveUp:
            row = std::max(0, row - 1);
            break;
        case MoveDown:
            row = std::min(last, row + 1);
            break;
        case MoveLeft:
        case MovePrevious:
            column = std::max(0, column - 1);
            break;
        case MoveRight:
        case MoveNext:
            column = std::min(lastColumn, column + 1);
            break;
        case MoveHome:
            column = 0;
            if (modifiers & Qt::ControlModifier) row = 0;
            break;
        case MoveEnd:
            column = lastColumn;
            if (modifiers & Qt::ControlModifier) row = last;
            break;
        case MovePageUp:
            // visualRect takes the scroll offset off and RowAt adds it again, so the step doesn't
            // depend on scrolling. With rows of 20 and a page of 210, row 15 has its bottom at 318
            // in the content, and 318 - 210 = 108 falls in row 5. Going down, its top at 300 + 210
            // = 510 falls in row 25. A -1 means the page ran past an end, so the first or last row
            // is taken.
            row = RowAt(visualRect(current).bottom() - page);
            if (row < 0) row = 0;
            break;
        case MovePageDown:
            row = RowAt(visualRect(current).top() + page);
            if (row < 0) row = last;
            break;
    }
    return model()->index(row, column, rootIndex());
}

void SessionGridView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel() || !model()) return;
    // A drag upward or to the left gives a rectangle of negative size; normalized puts its corners
    // in the order the selection range needs.
    const QRect r = rect.normalized();
    const QModelIndex topLeft = indexAt(r.topLeft());
    const QModelIndex bottomRight = indexAt(r.bottomRight());
    // Both corners must hit a cell, otherwise the selection stays as it was.
    if (!topLeft.isValid() || !bottomRight.isValid()) return;
    selectionModel()->select(QItemSelection(topLeft, bottomRight), command);
}

QRegion SessionGridView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int top = FirstShownRow();
    const int offset = verticalOffset();
    // One row more than the height holds, since rows may be cut at both edges.
    const int bottom = top + viewport()->height() / rowHeight_ + 1;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || !range.isValid()) continue;
        // Each range is cut to the rows in view, so a selection of a million rows still adds one
        // small rectangle. It spans full row heights, grid lines included, so that these are
        // repainted too.
        const int first = std::max(range.top(), top);
        const int lastRow = std::min(range.bottom(), bottom);
        if (first > lastRow) continue;
        const int left = header_->sectionViewportPosition(range.left());
        const int right =
            header_->sectionViewportPosition(range.right()) + columnWidth(range.right());
        region += QRect(left, first * rowHeight_ - offset, right - left,
                        (lastRow - first + 1) * rowHeight_);
    }
    return region;
}

void SessionGridView::updateGeometries() {
    static thread_local bool inside = false;  // the margins below resize the viewport
    if (inside) return;
    inside = true;
    // A header of fixed height is that high: its size hint would measure every
    // section's text and icon at each change of the rows for nothing.
    const bool fixed = header_->minimumHeight() == header_->maximumHeight();
    const int height = header_->isHidden() ? 0
                       : fixed             ? header_->minimumHeight()
                               : std::max(header_->minimumHeight(), header_->sizeHint().height());
    setViewportMargins(0, height, 0, 0);
    // Read after the margins are set, because they move the viewport; the header then fills the
    // strip left free just above it.
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - height, area.width(), height);
    // A hidden widget gets its resize event only when shown, so the header is told directly to
    // bring its sections up to date. The slot is protected, hence the call by name.
    if (header_->isHidden()) QMetaObject::invokeMethod(header_, "updateGeometries");

    const int fitting = RowsFitting();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(std::max(1, fitting));
    // The bar's unit is a row: 100 rows with 10 fitting give 0 to 90, and 0 to 0 when all rows
    // fit.
    bar->setRange(0, std::max(0, rows_ - fitting));
    inside = false;
    QAbstractItemView::updateGeometries();
}

// The distance is in bar steps, thus rows and not pixels, and the last step may move the content
// by less than a row, as from 1780 to 1790. The viewport is therefore repainted whole instead of
// having its pixels shifted.
void SessionGridView::scrollContentsBy(int, int dy) {
    if (dy != 0) viewport()->update();
}

void SessionGridView::initViewItemOption(QStyleOptionViewItem* option) const {
    QAbstractItemView::initViewItemOption(option);
    // Lets the style spread the selection over the full cell and not just behind the text.
    option->showDecorationSelected = true;
}

bool SessionGridView::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
            SetHover(indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            SetHover(QModelIndex());
            break;
        default:
            break;
    }
    // The base class still gets every event, after the hovered cell has been noted for the next
    // paint.
    return QAbstractItemView::viewportEvent(event);
}

void SessionGridView::SetHover(const QModelIndex& index) {
    // Kept as a persistent index, it follows its row when rows move and turns invalid on a model
    // reset, so it then matches no cell in paintEvent.
    hover_ = index;
}

void SessionGridView::paintEvent(QPaintEvent* event) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int gridHint = style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this);
    const QPen gridPen(QColor::fromRgba(static_cast<QRgb>(gridHint)), 1, Qt::SolidLine);
    QPainter painter(viewport());
    const QBrush background = viewport()->palette().brush(viewport()->backgroundRole());
    // Filled before the early return below: an empty grid has to cover its viewport too, since Qt
    // paints no background here.
    for (const QRect& rect : event->region()) painter.fillRect(rect, background);
    if (header_->count() == 0 || rows_ == 0 || !itemDelegate() || !model()) return;

    const int offset = verticalOffset();
    // The 1 is taken off as a QRect's right and bottom edges are inclusive; the next value does
    // the same for the rows' end.
    const int contentRight = header_->length() - header_->offset() - 1;
    // Capped a row below the viewport, so the long product of a huge list fits an int.
    const int contentBottom = static_cast<int>(
        std::min<long long>(static_cast<long long>(rows_) * rowHeight_ - offset - 1,
                            viewport()->height() + rowHeight_));
    const int firstRow = FirstShownRow();
    const int lastRow = std::min(rows_ - 1, firstRow + viewport()->height() / rowHeight_ + 1);
    const int columns = header_->count();
    // Several rectangles of one region may cross a cell: each is drawn once, as
    // text drawn twice comes out darker.
    QBitArray drawn((lastRow - firstRow + 1) * columns);
    const QModelIndex current = currentIndex();
    const bool focused = (hasFocus() || viewport()->hasFocus()) && current.isValid();

    for (QRect dirty : event->region()) {
        dirty.setBottom(std::min(dirty.bottom(), contentBottom));
        dirty.setRight(std::min(dirty.right(), contentRight));
        // A rectangle wholly beyond the last row or column becomes invalid by the clipping, and
        // its background is all it needs.
        if (!dirty.isValid()) continue;
        int left = header_->visualIndexAt(dirty.left());
        int right = header_->visualIndexAt(dirty.right());
        // An edge outside the sections widens the range to the first or last column.
        if (left == -1) left = 0;
        if (right == -1) right = columns - 1;
        int bottom = RowAt(dirty.bottom());
        if (bottom == -1) bottom = rows_ - 1;
        const int top = RowAt(dirty.top());
        if (top == -1 || top > bottom) continue;
        // Rows past lastRow have no bit in drawn.
        bottom = std::min(bottom, lastRow);

        for (int row = top; row <= bottom; ++row) {
            const int rowY = row * rowHeight_ - offset;
            for (int visual = left; visual <= right; ++visual) {
                // Bits run row by row in visual column order: with firstRow 89 and 2 columns, row
                // 91 at visual column 1 has bit (91 - 89) * 2 + 1 = 5.
                const int bit = (row - firstRow) * columns + visual;
                if (bit < 0 || bit >= drawn.size() || drawn.testBit(bit)) continue;
                drawn.setBit(bit);
                const int column = header_->logicalIndex(visual);
                if (header_->isSectionHidden(column)) continue;
                const QModelIndex index = model()->index(row, column, rootIndex());
                if (!index.isValid()) continue;
                // A fresh copy for each cell, so that selection, hover and focus don't carry over
                // to the next.
                QStyleOptionViewItem cell = option;
                cell.rect = QRect(header_->sectionViewportPosition(column), rowY,
                                  columnWidth(column) - kGridLine, rowHeight_ - kGridLine);
                if (selectionModel() && selectionModel()->isSelected(index))
                    cell.state |= QStyle::State_Selected;
                if (index == hover_) cell.state |= QStyle::State_MouseOver;
                // In a disabled grid the option is disabled already and its cells keep that look;
                // only an enabled grid asks the model about each cell.
                if (option.state & QStyle::State_Enabled) {
                    if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
                        cell.state &= ~QStyle::State_Enabled;
                        cell.palette.setCurrentColorGroup(QPalette::Disabled);
                    } else {
                        cell.palette.setCurrentColorGroup(QPalette::Normal);
                    }
                }
                if (focused && index == current) cell.state |= QStyle::State_HasFocus;
                // The row panel goes first, as the delegate paints its text over it.
                style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
                itemDelegateForIndex(index)->paint(&painter, cell, index);
            }
        }

        const QPen old = painter.pen();
        // The lines fill the pixel each cell left free. They are cut to the dirty rectangle, and a
        // region's rectangles don't overlap, so no part is drawn twice.
        painter.setPen(gridPen);
        for (int row = top; row <= bottom; ++row) {
            // Row 3 at height 20 and offset 0 has its line at 60 + 20 - 1 = 79. The shift by 0.5
            // below runs the pen through pixel centres, so the line covers exactly that pixel row.
            const int lineY = row * rowHeight_ - offset + rowHeight_ - kGridLine;
            painter.drawLine(
                QLineF(dirty.left(), lineY, dirty.right(), lineY).translated(0.5, 0.5));
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = header_->logicalIndex(visual);
            if (header_->isSectionHidden(column)) continue;
            const int lineX =
                header_->sectionViewportPosition(column) + columnWidth(column) - kGridLine;
            painter.drawLine(
                QLineF(lineX, dirty.top(), lineX, dirty.bottom()).translated(0.5, 0.5));
        }
        // Some styles frame the grid's left edge (there is no row header) and, with
        // the column header hidden, its top.
        if (style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this)) {
            if (header_->isHidden() && top * rowHeight_ - offset == dirty.top())
                painter.drawLine(dirty.left(), dirty.top(), dirty.right(), dirty.top());
            const int column = header_->logicalIndex(left);
            if (!header_->isSectionHidden(column) &&
                header_->sectionViewportPosition(column) == dirty.left())
                painter.drawLine(dirty.left(), dirty.top(), dirty.left(), dirty.bottom());
        }
        // The next rectangle's cells must not start with the grid's pen.
        painter.setPen(old);
    }
}

}  // namespace vel
