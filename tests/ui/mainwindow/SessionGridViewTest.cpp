// The session grid's own view draws what a table view set up the same way draws,
// pixel for pixel: cells, selection, focus frame, grid lines, column header and
// scroll bar, scrolled or not. It differs only in keeping nothing per row.
#include "ui/SessionGridView.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>

#include "tests/ui/mainwindow/PixelCompare.h"
#include "ui/SessionGridDelegate.h"

namespace vel {
namespace {

constexpr int kRowHeight = 20;

struct GridCase {
    const char* What;
    int Rows;
    int Current;   // the selected, current row; -1 none
    bool Focused;  // the view has the focus
    Qt::Key Key;   // pressed once after selecting (Qt::Key_unknown: none)
};

void PrintTo(const GridCase& c, std::ostream* out) {
    *out << c.What;
}

std::unique_ptr<QStandardItemModel> Sessions(int rows) {
    auto model = std::make_unique<QStandardItemModel>(rows, 2);
    model->setHorizontalHeaderLabels({QStringLiteral("Begin"), QStringLiteral("Length")});
    for (int row = 0; row < rows; ++row) {
        model->setItem(row, 0, new QStandardItem(QStringLiteral("23.12.2026 %1:00").arg(row)));
        model->setItem(row, 1, new QStandardItem(QStringLiteral("%1h 0m 0s").arg(row)));
    }
    return model;
}

void SetUpHeader(QHeaderView* header) {
    header->setFixedHeight(kRowHeight);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setMinimumSectionSize(1);
}

template <class View>
void SetUpView(View* view, QAbstractItemModel* model) {
    view->setModel(model);
    view->setItemDelegate(new SessionGridDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTabKeyNavigation(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetUpHeader(view->horizontalHeader());
    view->setGeometry(0, 0, 237, 257);
    view->setColumnWidth(0, 120);
    // Both columns fit beside the scroll bar: a table view would otherwise scroll
    // sideways to a current cell of the last column (with no bar to show it), which
    // the grid does not do.
    view->setColumnWidth(1, 90);
    view->horizontalHeader()->setStretchLastSection(true);
}

// The view in the state of the case, as the window shows it.
template <class View>
QImage Drawn(View* view, const GridCase& c) {
    view->show();
    view->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(view));
    if (c.Focused) view->setFocus(Qt::TabFocusReason);
    if (c.Current >= 0) {
        const QModelIndex index = view->model()->index(c.Current, 0);
        view->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(index);
    }
    if (c.Key != Qt::Key_unknown) QTest::keyClick(view, c.Key);
    QApplication::processEvents();
    return view->grab().toImage();
}

using test::PixelsDiffering;

class SessionGridViewTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(SessionGridViewTest, DrawsWhatATableViewDraws) {
    const GridCase& c = GetParam();
    const auto model = Sessions(c.Rows);

    QTableView table;
    SetUpView(&table, model.get());
    table.setShowGrid(true);
    table.setWordWrap(false);
    table.setCornerButtonEnabled(false);
    table.verticalHeader()->hide();
    table.verticalHeader()->setMinimumSectionSize(1);
    table.verticalHeader()->setDefaultSectionSize(kRowHeight);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const QImage expected = Drawn(&table, c);
    const QModelIndex tableCurrent = table.currentIndex();
    const int tableTop = table.verticalScrollBar()->value();
    table.hide();

    SessionGridView grid;
    SetUpView(&grid, model.get());
    grid.SetRowHeight(kRowHeight);
    const QImage drawn = Drawn(&grid, c);

    EXPECT_EQ(grid.RowCount(), c.Rows);
    EXPECT_EQ(grid.currentIndex(), tableCurrent);
    EXPECT_EQ(grid.verticalScrollBar()->value(), tableTop);
    EXPECT_EQ(grid.verticalScrollBar()->isVisible(), c.Rows * kRowHeight > 257 - kRowHeight);
    EXPECT_EQ(PixelsDiffering(drawn, expected), 0);
}

INSTANTIATE_TEST_SUITE_P(
    States, SessionGridViewTest,
    ::testing::Values(
        GridCase{"empty", 0, -1, false, Qt::Key_unknown},
        GridCase{"one row, selected, no focus", 1, 0, false, Qt::Key_unknown},
        GridCase{"a few rows, focus frame", 3, 1, true, Qt::Key_unknown},
        GridCase{"a page and more, last row scrolled into view", 40, 39, true, Qt::Key_unknown},
        GridCase{"down from the first", 40, 0, true, Qt::Key_Down},
        GridCase{"up from the last", 40, 39, true, Qt::Key_Up},
        GridCase{"a page down", 40, 2, true, Qt::Key_PageDown},
        GridCase{"a page up", 40, 30, true, Qt::Key_PageUp},
        GridCase{"to the first", 40, 30, true, Qt::Key_Home},
        GridCase{"End: the last column, the same row", 40, 3, true, Qt::Key_End},
        GridCase{"a million rows, the last", 1'000'000, 999'999, true, Qt::Key_unknown}),
    [](const ::testing::TestParamInfo<GridCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// The grid over the model, shown and drawn; false when it never showed.
bool ShowGrid(SessionGridView& grid, QAbstractItemModel* model) {
    SetUpView(&grid, model);
    grid.SetRowHeight(kRowHeight);
    grid.show();
    const bool exposed = QTest::qWaitForWindowExposed(&grid);
    QCoreApplication::processEvents();
    return exposed;
}

// Scrolling to a row already in sight (as every tick does for its row) draws
// nothing; to a row out of sight, the rows move and are drawn.
TEST(SessionGridViewScrollTest, ARowInSightIsNotDrawnAgain) {
    const auto model = Sessions(40);
    SessionGridView grid;
    ASSERT_TRUE(ShowGrid(grid, model.get()));
    struct Recorder : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++Paints;
            return false;
        }
    } recorder;
    grid.viewport()->installEventFilter(&recorder);

    grid.scrollTo(model->index(2, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.Paints, 0);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 0);

    grid.scrollTo(model->index(39, 0));
    QCoreApplication::processEvents();
    EXPECT_GT(recorder.Paints, 0);
    EXPECT_GT(grid.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(model->index(39, 0))));
}

// Each change draws the grid again only in part (a cell, a row, the rows
// scrolled into sight); what the screen then holds is the whole grid as drawn
// afresh, with nothing left of what was there before.
TEST(SessionGridViewRepaintTest, WhatIsDrawnInPartLeavesNothingOfTheOld) {
    const auto model = Sessions(40);
    SessionGridView grid;
    ASSERT_TRUE(ShowGrid(grid, model.get()));
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a longer length", [&] { model->item(1, 1)->setText(QStringLiteral("1h 0m 10s")); }},
        {"a shorter one", [&] { model->item(1, 1)->setText(QStringLiteral("1h 0m 9s")); }},
        {"another row selected",
         [&] {
             grid.selectionModel()->setCurrentIndex(
                 model->index(2, 0),
                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
         }},
        {"a row scrolled into sight", [&] { grid.verticalScrollBar()->setValue(1); }},
        {"rows scrolled back", [&] { grid.verticalScrollBar()->setValue(0); }},
    };
    for (const auto& [what, change] : steps) {
        SCOPED_TRACE(what);
        change();
        QCoreApplication::processEvents();
        EXPECT_EQ(PixelsDiffering(test::OnScreen(grid), grid.grab().toImage()), 0);
    }
}

}  // namespace
}  // namespace vel
