#pragma once
// The session grid: rows of one height over a table model, drawn as a table view
// draws them (cells through the delegate, grid lines, a header of the columns).
// A table view keeps a header section per row, hidden or not: 8 bytes a session,
// 8 MiB for a million, and the work of making them at each opening. Here a row's
// place is its number times the row height, so the view keeps nothing per row.

#include <QAbstractItemView>
#include <QPersistentModelIndex>

class QHeaderView;

namespace vel {

class SessionGridView final : public QAbstractItemView {
    Q_OBJECT

public:
    explicit SessionGridView(QWidget* parent = nullptr);
    ~SessionGridView() override;

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selectionModel) override;

    QHeaderView* horizontalHeader() const { return header_; }
    void SetRowHeight(int height);
    int RowHeight() const { return rowHeight_; }
    // The rows the view has been told of.
    int RowCount() const { return rows_; }
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    bool viewportEvent(QEvent* event) override;

private:
    void RowsChanged();
    int TopRow() const;  // the scroll bar's value
    int FirstShownRow() const;
    int RowsFitting() const;  // whole rows the viewport shows
    int RowAt(int y) const;   // -1 beyond the rows
    int ColumnAt(int x) const;
    void SetHover(const QModelIndex& index);

    QHeaderView* header_ = nullptr;
    int rowHeight_ = 20;
    int rows_ = 0;
    QPersistentModelIndex hover_;
};

}  // namespace vel
