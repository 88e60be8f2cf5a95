// Sessions added, removed and edited by hand in the widened window.
#include <QHeaderView>
#include <QTest>
#include <limits>

#include "core/ProjectFile.h"
#include "tests/ui/dialogs/FailingAllocation.h"

#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/SessionGridView.h"

namespace vel::test {
namespace {

// Drives the session grid and its Add, Remove and Edit buttons in a real main window. SetUp names
// Alpha as the last project, so the window opens it by itself, and then unfolds the window, since
// the grid and its buttons are hidden while it is folded. Edits are scripted through the dialogs
// and boxes before the button is clicked. Their effect is then read from the grid's model, the
// total in the status panel and the file on disk.
class MainFormSessionsTest : public MainFormTest {
protected:
    // One, two and three hours, beginning on successive days. The differing lengths make the total
    // tell which session went: 6h for all three, 4h without the middle one.
    const std::vector<TSession> kSessions = {
        {kNow - 3, kOneHour}, {kNow - 2, 2 * kOneHour}, {kNow - 1, 3 * kOneHour}};

    void SetUp() override {
        WriteProject("Alpha", kSessions);
        WriteProject("Empty", {});
        WriteSettings(QuietSettings("Alpha"));
        CreateShown();
        Click("ButtonMoreLess");
    }
    // Row 0 is the first session, as the model does not count the header.
    std::string Cell(int row, int column) const {
        auto* model = Find<SessionGridView>("GridSessions")->model();
        return model->index(row, column).data().toString().toStdString();
    }
    // The rows the view was told of, which is what it shows.
    int GridRows() const { return Find<SessionGridView>("GridSessions")->RowCount(); }
    // Cuts the total out of the panel's RTF, from behind the label to the next end of bold: "total
    // work time: \b 6h 0m 0s\b0" gives "6h 0m 0s".
    std::string Total() const {
        const std::string panel = form->StatusRtf();
        const std::string label = "total work time: \\b ";
        const auto from = panel.find(label) + label.size();
        return panel.substr(from, panel.find("\\b0", from) - from);
    }
};

TEST_F(MainFormSessionsTest, GridListsTheOpenProjectsSessions) {
    ASSERT_EQ(GridRows(), 3);
    // kNow is noon on 2025-12-09 and whole numbers are days, so three less is noon on 2025-12-06.
    EXPECT_EQ(Cell(0, 0), "2025-12-06 12:00:00");
    EXPECT_EQ(Cell(2, 1), "3h 0m 0s");
    EXPECT_EQ(Total(), "6h 0m 0s");
    ClickProject("Empty");
    // A project without sessions still shows one row, and that row is blank.
    EXPECT_EQ(GridRows(), 1);
    EXPECT_EQ(Cell(0, 0), "");
    EXPECT_EQ(Total(), "0h 0m 0s");
}

TEST_F(MainFormSessionsTest, ANonFiniteLengthShowsAsNoneAndTheFileKeepsIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<TSession> damaged = {{kNow - 3, kOneHour},
                                           {kNow - 2, nan},
                                           {kNow - 1, -std::numeric_limits<double>::infinity()}};
    WriteProject("Damaged", damaged);
    // The file was written after the window was made, so the list has to be filled again before
    // the project can be clicked.
    form->FillProjectList();
    ClickProject("Damaged");
    ASSERT_EQ(GridRows(), 3);
    EXPECT_EQ(Cell(0, 1), "1h 0m 0s");
    EXPECT_EQ(Cell(1, 1), "0h 0m 0s");
    EXPECT_EQ(Cell(2, 1), "0h 0m 0s");
    // A NaN or an infinity added in would spoil the whole sum; both count as zero and the one
    // sound hour remains.
    EXPECT_EQ(Total(), "1h 0m 0s");
    EXPECT_EQ(form->StatusRtf().find("nan"), std::string::npos);
    // Bytes are compared, not sessions, because a NaN does not compare equal even to itself.
    EXPECT_EQ(dir.Read("Damaged.velp"), EncodeSessions(damaged));
}

TEST_F(MainFormSessionsTest, AProjectTooLargeForMemoryShowsOutOfMemory) {
    const std::size_t records = 100'000;
    WriteProject("Huge", std::vector<TSession>(records, TSession{kNow - 4, kOneMinute}));
    form->FillProjectList();
    // Armed only after the file is written and listed, so that neither step uses up the failure.
    // The threshold is the size of all the records together, which lets smaller allocations
    // through.
    FailNextAllocationOfAtLeast(records * sizeof(TSession));
    ClickProject("Huge");
    // Has to be read before disarming, as it tells whether the load really ran into the failure.
    const bool hit = !AllocationFailurePending();
    DisarmAllocationFailure();
    ASSERT_TRUE(hit) << "the load allocated no room for the records";
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Name, "ErrorBox");
    EXPECT_EQ(boxes.Seen()[0].Text, "Out of memory.");
    // The load failed as a whole, so Alpha and its three rows are still in place.
    EXPECT_EQ(form->List().CurrentProject(), "Alpha");
    EXPECT_EQ(GridRows(), 3);
}

TEST_F(MainFormSessionsTest, AddInsertsInOrderAndSaves) {
    // Two and a half days back falls between the first session (three days) and the second (two
    // days), so it belongs at index 1.
    dialogs->Sessions = {TSession{kNow - 2.5, kOneMinute}};
    Click("ButtonAddSession");
    ASSERT_EQ(dialogs->SessionShownWith.size(), 1u);
    EXPECT_FALSE(dialogs->SessionShownWith[0].has_value());

    const std::vector<TSession> stored = ReadProject("Alpha");
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[1].SessionBegin, kNow - 2.5);
    EXPECT_EQ(GridRows(), 4);
    EXPECT_EQ(Cell(1, 1), "0h 1m 0s");
    EXPECT_EQ(Total(), "6h 1m 0s");
}

TEST_F(MainFormSessionsTest, AddCancelledChangesNothing) {
    const std::string before = dir.Read("Alpha.velp");
    // No session is scripted, which the dialog answers as Cancel.
    Click("ButtonAddSession");
    EXPECT_EQ(dir.Read("Alpha.velp"), before);
    EXPECT_EQ(GridRows(), 3);
}

TEST_F(MainFormSessionsTest, RemoveAsksAboutTheSelectedRow) {
    SelectGridRow(1);
    boxes.Answer("ButtonNo");
    Click("ButtonRemoveSession");
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "Are you sure you wish to remove selected session?");
    EXPECT_EQ(ReadProject("Alpha").size(), 3u);

    boxes.Answer("ButtonYes");
    Click("ButtonRemoveSession");
    const std::vector<TSession> stored = ReadProject("Alpha");
    ASSERT_EQ(stored.size(), 2u);
    // The first and the third session are left, which shows that the selected row was the one
    // removed.
    EXPECT_EQ(stored[0].SessionBegin, kSessions[0].SessionBegin);
    EXPECT_EQ(stored[1].SessionBegin, kSessions[2].SessionBegin);
    EXPECT_EQ(GridRows(), 2);
    EXPECT_EQ(Total(), "4h 0m 0s");
    // The grid keeps a selected row after the refill, as it always has one.
    EXPECT_EQ(SelectedGridRow(), 1);
}

struct GridClearingCase {
    const char* What;
    bool BelowTheRows;  // else a Ctrl+click on the selected row
};

void PrintTo(const GridClearingCase& c, std::ostream* out) {
    *out << c.What;
}

class GridKeptRowTest : public MainFormSessionsTest,
                        public ::testing::WithParamInterface<GridClearingCase> {};

// Tries to clear the grid's selection by mouse, then removes a session to show that the command
// still acts on row 1.
TEST_P(GridKeptRowTest, TheGridKeepsItsSelectedRowAndRemoveActsOnIt) {
    SelectGridRow(1);
    auto* grid = Find<SessionGridView>("GridSessions");
    const QRect row = grid->visualRect(grid->model()->index(1, 0));
    if (GetParam().BelowTheRows) {
        const QRect last = grid->visualRect(grid->model()->index(2, 0));
        // Makes sure that the click 10 pixels below the last row meets empty viewport and not the
        // edge of the grid.
        ASSERT_LT(last.bottom() + 20, grid->viewport()->height());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          QPoint(last.center().x(), last.bottom() + 10));
    } else {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, row.center());
    }
    EXPECT_EQ(SelectedGridRow(), 1);

    boxes.Answer("ButtonYes");
    Click("ButtonRemoveSession");
    const std::vector<TSession> stored = ReadProject("Alpha");
    ASSERT_EQ(stored.size(), 2u);
    // The former third session has moved up to index 1, so the middle one was removed.
    EXPECT_EQ(stored[1].SessionBegin, kSessions[2].SessionBegin);
}

INSTANTIATE_TEST_SUITE_P(Ways, GridKeptRowTest,
                         ::testing::Values(GridClearingCase{"a click below the rows", true},
                                           GridClearingCase{"a Ctrl+click on the row", false}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MainFormSessionsTest, AnEditedSessionMovesToItsSortedPlace) {
    SelectGridRow(2);
    // Ten days back is earlier than the other sessions, so the edited one moves from the last row
    // to the first.
    dialogs->Sessions = {TSession{kNow - 10, 4 * kOneHour}};
    Click("ButtonEditSession");

    ASSERT_EQ(dialogs->SessionShownWith.size(), 1u);
    ASSERT_TRUE(dialogs->SessionShownWith[0].has_value());
    // The dialog opened with the session as it was before the edit.
    EXPECT_EQ(dialogs->SessionShownWith[0]->SessionBegin, kSessions[2].SessionBegin);
    EXPECT_EQ(dialogs->SessionShownWith[0]->SessionLength, kSessions[2].SessionLength);

    const std::vector<TSession> stored = ReadProject("Alpha");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].SessionBegin, kNow - 10);
    EXPECT_EQ(stored[1].SessionBegin, kSessions[0].SessionBegin);
    EXPECT_EQ(Cell(0, 1), "4h 0m 0s");  // grid row 1 under the header
    // The edited session counts 4h instead of 3h, and with the 1h and 2h of the others that makes
    // 7h.
    EXPECT_EQ(Total(), "7h 0m 0s");
}

TEST_F(MainFormSessionsTest, EditCancelledChangesNothing) {
    SelectGridRow(0);
    dialogs->Sessions = {std::nullopt};
    const std::string before = dir.Read("Alpha.velp");
    Click("ButtonEditSession");
    EXPECT_EQ(dialogs->SessionShownWith.size(), 1u);
    EXPECT_EQ(dir.Read("Alpha.velp"), before);
}

TEST_F(MainFormSessionsTest, RemoveAndEditDoNothingOnTheBlankRowOfAnEmptyProject) {
    ClickProject("Empty");
    // The blank row can be selected, but no session stands behind it, so neither command may ask
    // anything.
    SelectGridRow(0);
    Click("ButtonRemoveSession");
    Click("ButtonEditSession");
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_TRUE(dialogs->SessionShownWith.empty());
    EXPECT_EQ(dir.Read("Empty.velp"), "");
}

TEST_F(MainFormSessionsTest, AFailedSaveAfterAnAddStillShowsTheListAsItIs) {
    files.FailCreates = true;
    dialogs->Sessions = {TSession{kNow, kOneMinute}};
    Click("ButtonAddSession");
    EXPECT_EQ(boxes.Names(), std::vector<std::string>{"ErrorBox"});
    // The file could not be created anew, so it still holds the three sessions from before.
    EXPECT_EQ(ReadProject("Alpha").size(), 3u);
    // Compared with the list in memory and not with a fixed number: the grid must agree with what
    // the form holds, whatever the file says.
    EXPECT_EQ(GridRows(), form->List().SessionCount());

    files.FailCreates = false;
    // Going to another project and back loads Alpha from its file again, which brings the grid to
    // the three stored sessions.
    ClickProject("Empty");
    ClickProject("Alpha");
    EXPECT_EQ(GridRows(), 3);
}

TEST_F(MainFormSessionsTest, WithoutAnOpenProjectTheSessionCommandsAreOff) {
    // This Yes is for the deletion two lines on, which leaves no project open although Alpha is
    // still listed.
    boxes.Answer("ButtonYes");
    ClickProject("Empty");
    Click("ButtonDeleteProject");
    ASSERT_EQ(form->List().CurrentProject(), "");
    for (const char* name : {"ButtonAddSession", "ButtonRemoveSession", "ButtonEditSession"}) {
        EXPECT_FALSE(Enabled(name)) << name;
        Click(name);
    }
    EXPECT_TRUE(dialogs->SessionShownWith.empty());
}

}  // namespace
}  // namespace vel::test
