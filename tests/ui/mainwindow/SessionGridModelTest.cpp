/*
 * Checks the table model that shows a SessionList as rows of begin and length text. The tests
 * change the list directly, then tell the model through Refill, LengthChanged or SetInSight, and
 * count the signals a view would get. The cell text is read from the list as it stands, while the
 * signals follow only from those calls.
 */
#include "ui/SessionGridModel.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "core/ProjectFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// The members are built in this order and destroyed in reverse: the list needs the directory and
// the clock, the model needs the list, and the tester watches the model. In its fatal mode the
// tester aborts the run when the model breaks the rules of Qt's item models.
class SessionGridModelTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::FakeClock clock;
    SessionList list{DefaultFileSystem(), clock, dir.Path()};
    SessionGridModel model{list, DefaultFormatSettings()};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    void Open(const std::vector<TSession>& sessions) {
        dir.Write("p.velp", EncodeSessions(sessions));
        list.LoadProject("p");
        model.Refill();
    }
    // An invalid variant also converts to an empty string, so "" can mean a blank cell or a row
    // that does not exist.
    std::string Cell(int row, int column) const {
        return model.data(model.index(row, column)).toString().toStdString();
    }
};

TEST_F(SessionGridModelTest, ShowsOneBlankRowUnderTheHeaderWithoutSessions) {
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(Cell(0, 0), "");
    EXPECT_EQ(Cell(0, 1), "");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Session begin");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Session length");
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

TEST_F(SessionGridModelTest, RowsAreSessionsAsBeginAndLengthText) {
    // Begins and lengths are in days. 46000.25 is a quarter past midnight's day, 06:00, and 1.0 /
    // 24 is one hour. A length of 27 hours stays in hours and does not roll over into a day.
    Open({{46000.25, 1.0 / 24 + 5 * kOneSecond}, {46001.0, 0}, {46002.5, 27 * kOneHour}});
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Cell(0, 0), "2025-12-09 06:00:00");
    EXPECT_EQ(Cell(0, 1), "1h 0m 5s");
    EXPECT_EQ(Cell(1, 0), "2025-12-10");  // midnight: the time is left out
    EXPECT_EQ(Cell(1, 1), "0h 0m 0s");
    EXPECT_EQ(Cell(2, 1), "27h 0m 0s");
}

TEST_F(SessionGridModelTest, RefillResetsAndLengthChangeTouchesOneCell) {
    Open({{46000.25, 0}, {46000.5, 0}});
    // Created after Open, so the reset made by its Refill is not counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    list.SetSessionLength(1, 3 * kOneSecond);
    model.LengthChanged(1);
    ASSERT_EQ(changed.count(), 1);
    const QModelIndex from = changed.at(0).at(0).toModelIndex();
    const QModelIndex to = changed.at(0).at(1).toModelIndex();
    EXPECT_EQ(from, to);
    EXPECT_EQ(from.row(), 1);
    EXPECT_EQ(from.column(), SessionGridModel::kLengthColumn);
    EXPECT_EQ(Cell(1, 1), "0h 0m 3s");
    EXPECT_EQ(reset.count(), 0);

    // Two sessions fill rows 0 and 1, so 2 is the first index past the end.
    model.LengthChanged(2);  // no such session: nothing to tell
    EXPECT_EQ(changed.count(), 1);

    list.LoadProject("");
    model.Refill();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(SessionGridModelTest, OutOfSightItHoldsOneBlankRowAndCatchesUpWithOneReset) {
    Open({{46000.25, 0}, {46000.5, 0}});
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Leaving sight is itself a reset, from two rows to the single blank one.
    model.SetInSight(false);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "");

    // Changes out of sight tell the view nothing.
    list.InsertSession({46001, kOneSecond});
    model.Refill();
    list.SetSessionLength(0, 2 * kOneSecond);
    model.LengthChanged(0);
    // Already out of sight, so repeating it must not reset again.
    model.SetInSight(false);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.rowCount(), 1);

    model.SetInSight(true);
    EXPECT_EQ(reset.count(), 2);
    // Two sessions from Open and the one inserted while out of sight.
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(Cell(0, 1), "0h 0m 2s");
    EXPECT_EQ(Cell(2, 0), "2025-12-10");
    model.SetInSight(true);
    EXPECT_EQ(reset.count(), 2);
}

TEST_F(SessionGridModelTest, ReadsTheListAsItIsEvenBeforeTheRefill) {
    Open({{46000.25, 0}, {46000.5, 0}});
    // One session is left, so row 1 has nothing behind it and must read as blank, not reach past
    // the end of the list.
    list.DeleteSession(1);
    // A view painting between the change and its refill asks for the old last row.
    EXPECT_EQ(Cell(1, 0), "");
    model.Refill();
    EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
}  // namespace vel
