/*
 * Sets up and drives controls of the main window: a two-pixel bevel, the read-only edit of the
 * status panel and the session grid. SetUpSessionGrid has to run before the grid's other two
 * functions, because setModel supplies the columns they size and the selection model they use. Its
 * selection handler and ChooseGridRow work together to keep a row chosen: the handler restores a
 * row deselected with nothing in its place, and ChooseGridRow moves the choice from code.
 */
#include "ui/MainFormParts.h"

#include <QHeaderView>
#include <QPainter>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

#include "platform/DateTime.h"
#include "ui/SessionGridDelegate.h"
#include "ui/SessionGridModel.h"
#include "ui/SessionGridView.h"

namespace vel {

namespace {

// 2000-12-28 20:58:58: every place of the default formats at a wide digit.
constexpr TDateTime kWidestBegin = 36888 + (20 * 3600 + 58 * 60 + 58) / 86400.0;

}  // namespace

void TopLineBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Light));
    // drawLine includes its end point, so a width of 200 is covered by x from 0 to 199.
    painter.drawLine(0, 0, width() - 1, 0);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 1, width() - 1, 1);
}

void SetUpStatusPanelEdit(QTextEdit& edit) {
    edit.setFrameShape(QFrame::NoFrame);
    edit.setReadOnly(true);
    edit.setLineWrapMode(QTextEdit::NoWrap);
    edit.setFocusPolicy(Qt::NoFocus);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.document()->setDocumentMargin(1);
    QPalette palette = edit.palette();
    const QColor face = palette.color(QPalette::Active, QPalette::Button);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    // All three groups get the active colours, so the edit blends into the window's face and its
    // text is not greyed when it is disabled below.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, face);
        palette.setColor(group, QPalette::Text, text);
    }
    edit.setPalette(palette);
    edit.setEnabled(false);
}

void SetUpSessionGrid(SessionGridView& grid, SessionGridModel& model, int rowHeight) {
    grid.setModel(&model);
    // setItemDelegate takes no ownership; the grid deletes the delegate as its parent.
    grid.setItemDelegate(new SessionGridDelegate(&grid));
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.setTabKeyNavigation(false);  // Tab leaves the grid; arrows move in it
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid.SetRowHeight(rowHeight);
    QHeaderView* header = grid.horizontalHeader();
    header->setFixedHeight(rowHeight);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(1);
    // Fetched after setModel, which gives the view a new selection model. The handler below stays
    // tied to this one, so setting another model later would leave it watching the old selection.
    QItemSelectionModel* selection = grid.selectionModel();
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, &grid,
                     [selection, &model](const QItemSelection&, const QItemSelection& deselected) {
                         // Ctrl+click can clear even a single selection. The select call below
                         // enters this handler again, which then returns here because a row is
                         // selected.
                         if (selection->hasSelection() || deselected.isEmpty()) return;
                         const int row = deselected.indexes().first().row();
                         if (row < model.rowCount()) {
                             selection->select(
                                 model.index(row, SessionGridModel::kBeginColumn),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                         }
                     });
}

void SizeSessionGridColumns(SessionGridView& grid, const FormatSettings& formats) {
    // Applies the style and its font first, so that the text is measured in the font the grid will
    // really use.
    grid.ensurePolished();
    const int gridClientWidth = grid.width() - 2 * grid.frameWidth();
    const QString widestBegin = QString::fromStdString(DateTimeToStr(kWidestBegin, formats));
    const int beginRoom = grid.fontMetrics().horizontalAdvance(widestBegin) +
                          2 * SessionGridDelegate::TextMargin(&grid) + 2;
    // With 300 pixels inside and 170 needed for the begin, the columns get 170 and 128; if only
    // 120 are needed, they get 150 and 148. Stretching the last section then fills what is left.
    const int firstColumn = std::max(gridClientWidth / 2, beginRoom);
    grid.setColumnWidth(SessionGridModel::kBeginColumn, firstColumn);
    grid.setColumnWidth(SessionGridModel::kLengthColumn, gridClientWidth - firstColumn - 2);
    grid.horizontalHeader()->setStretchLastSection(true);
}

void ChooseGridRow(SessionGridView& grid, SessionGridModel& model, int row) {
    // A row of -1, or one past the end, leaves the present choice alone.
    if (row < 0 || row >= model.rowCount()) return;
    const QModelIndex index = model.index(row, SessionGridModel::kBeginColumn);
    QItemSelectionModel* selection = grid.selectionModel();
    // Each tick chooses its session's row again: when that row alone is selected and
    // current already, the selection has nothing to change.
    const QItemSelection selected = selection->selection();
    // Selecting by rows yields one range from the first column to the last, so that is the shape
    // to compare with.
    const QItemSelectionRange wholeRow(model.index(row, 0),
                                       model.index(row, model.columnCount() - 1));
    if (selection->currentIndex() != index || selected.size() != 1 ||
        selected.first() != wholeRow) {
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Done even when the selection was already right, so a chosen row that was scrolled away comes
    // back into view.
    grid.scrollTo(index);
}

}  // namespace vel
