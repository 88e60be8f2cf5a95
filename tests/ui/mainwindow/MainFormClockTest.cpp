// The clock's commands from the window: control states, captions, the status
// panel, the grid and the tray picture as a session is counted.
#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/SessionGridView.h"
#include "ui/StatusPanelView.h"
#include "ui/TrayPresence.h"
#include "ui/WindowStyle.h"
#include "ui/plain/RtfReader.h"

namespace vel::test {
namespace {

// Works the window's buttons against a clock moved by the test, and checks captions, enabled
// controls, timer, tray picture, status panel, grid and stored project. The fixture opens Alpha
// with one hour recorded the day before. Click gives a command; Tick advances the clock and calls
// the timer's handler directly, so no test waits for real seconds. Lengths follow the clock and
// not the number of ticks: one Tick(61) adds 61 seconds. A test that needs other sessions closes
// the form, writes the project again and opens a new form.
constexpr const char* kControls[] = {
    "ProjectList",         "ButtonNewProject",    "ButtonDeleteProject",
    "ButtonRenameProject", "ButtonBeginEnd",      "ButtonPauseContinue",
    "ButtonAddSession",    "ButtonRemoveSession", "ButtonEditSession"};

// The whole visible state expected after one step. EnabledControls needs nine entries, one for
// each name in kControls, because ExpectStep uses the same index for both.
struct StepCase {
    const char* Button;  // clicked for this step; nullptr: the state after opening
    const char* BeginEndCaption;
    const char* PauseContinueCaption;
    std::vector<bool> EnabledControls;  // in the order of kControls
    bool TimerOn;
    bool ActivePicture;
};

class MainFormClockTest : public MainFormTest {
protected:
    void SetUp() override {
        WriteProject("Alpha", {{kNow - 1, kOneHour}});
        WriteSettings(QuietSettings("Alpha"));
        CreateShown();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a window
        // without its project.
        ASSERT_EQ(form->List().CurrentProject(), "Alpha");
    }

    void ExpectStep(const StepCase& step) {
        // The button may be null for the opening state, which must not reach the trace as a
        // string.
        SCOPED_TRACE(step.Button ? step.Button : "opened");
        EXPECT_EQ(Caption("ButtonBeginEnd"), step.BeginEndCaption);
        EXPECT_EQ(Caption("ButtonPauseContinue"), step.PauseContinueCaption);
        for (std::size_t i = 0; i < std::size(kControls); ++i) {
            EXPECT_EQ(Enabled(kControls[i]), step.EnabledControls[i]) << kControls[i];
        }
        EXPECT_EQ(form->findChild<QTimer*>("Timer")->isActive(), step.TimerOn);
        EXPECT_EQ(form->Tray().ShowsActive(), step.ActivePicture);
        const QIcon& shown =
            step.ActivePicture ? form->Tray().ActiveIcon() : form->Tray().IdleIcon();
        // Icons have no comparison of their own; copies of one icon share its cache key, so equal
        // keys mean the same picture.
        EXPECT_EQ(form->windowIcon().cacheKey(), shown.cacheKey());
    }
    std::string Panel() const { return Find<QTextEdit>("RichEdit")->toPlainText().toStdString(); }
    void Tick(double seconds) {
        // The clock moves first, because the handler works out the length from the time it finds.
        clock.AdvanceSeconds(seconds);
        form->TimerTimer();
    }
};

// Idle with a project open: everything but the sixth control, Pause, can be used.
const std::vector<bool> kIdleOpen = {true, true, true, true, true, false, true, true, true};
// A session under way, counting or held: just Begin/End and Pause/Continue can be used.
const std::vector<bool> kRunning = {false, false, false, false, true, true, false, false, false};

TEST_F(MainFormClockTest, EachCommandSetsCaptionsStatesTimerAndPicture) {
    // One continuous run on the same window. Each step starts from the state the one before it
    // left, so the order matters.
    const StepCase steps[] = {
        {nullptr, "&Begin new session", "&Pause", kIdleOpen, false, false},
        {"ButtonBeginEnd", "&End session", "&Pause", kRunning, true, true},
        {"ButtonPauseContinue", "&End session", "&Continue", kRunning, false, false},
        {"ButtonPauseContinue", "&End session", "&Pause", kRunning, true, true},
        {"ButtonBeginEnd", "&Begin new session", "&Pause", kIdleOpen, false, false},
        // Ending a held session.
        {"ButtonBeginEnd", "&End session", "&Pause", kRunning, true, true},
        {"ButtonPauseContinue", "&End session", "&Continue", kRunning, false, false},
        {"ButtonBeginEnd", "&Begin new session", "&Pause", kIdleOpen, false, false},
    };
    for (const StepCase& step : steps) {
        if (step.Button) {
            // Time passes before every click, which gives the two sessions different begins: the
            // first at 2 s, the second at 10 s.
            clock.AdvanceSeconds(2);
            Click(step.Button);
        }
        ExpectStep(step);
    }
    EXPECT_TRUE(boxes.Seen().empty());
    // The stored session plus the two begun here; pausing and continuing must not add a session.
    EXPECT_EQ(ReadProject("Alpha").size(), 3u);
}

TEST_F(MainFormClockTest, StatusPanelShowsProjectTotalAndRunningSession) {
    EXPECT_EQ(Panel(),
              "Project: Alpha\nProject total work time: 1h 0m 0s\nCurrent session begin: \n"
              "Current session length: ");
    Click("ButtonBeginEnd");
    Tick(1);
    Tick(1);
    Tick(1);
    // Compared to the last character, line ends included. The total is the stored hour plus the 3
    // s of the running session.
    EXPECT_EQ(form->StatusRtf(),
              "{\\rtf1{\\fonttbl{\\f0\\fnil MS Sans Serif;}}\\fs16 \r\n"
              "\\pard Project: \\b Alpha\\b0 \r\n"
              "\\par Project total work time: \\b 1h 0m 3s\\b0 \r\n"
              "\\par Current session begin: \\b 2025-12-09 12:00:00\\b0 \r\n"
              "\\par Current session length: \\b 0h 0m 3s\\b0 \r\n"
              "}\r\n");
    EXPECT_EQ(Panel(),
              "Project: Alpha\nProject total work time: 1h 0m 3s\n"
              "Current session begin: 2025-12-09 12:00:00\nCurrent session length: 0h 0m 3s");
    // The panel does not wrap; every line fits in it whole.
    auto* panel = Find<QTextEdit>("RichEdit");
    EXPECT_LE(panel->document()->documentLayout()->documentSize().width(), panel->width());

    Click("ButtonBeginEnd");
    // The 3 s stay in the total after the end, while the session's own two lines go blank.
    EXPECT_EQ(Panel(),
              "Project: Alpha\nProject total work time: 1h 0m 3s\nCurrent session begin: \n"
              "Current session length: ");
}

TEST_F(MainFormClockTest, ValuesAreBoldAndLabelsPlain) {
    Click("ButtonBeginEnd");
    QTextDocument* doc = Find<QTextEdit>("RichEdit")->document();
    ASSERT_EQ(doc->blockCount(), 4);
    QTextBlock block = doc->firstBlock();
    std::vector<std::pair<std::string, bool>> fragments;
    // A fragment is a run of text in one format, so exactly two of them show that bold begins at
    // the value and not at the blank before it.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        fragments.emplace_back(it.fragment().text().toStdString(),
                               it.fragment().charFormat().fontWeight() == QFont::Bold);
    }
    const std::vector<std::pair<std::string, bool>> expected = {{"Project: ", false},
                                                                {"Alpha", true}};
    EXPECT_EQ(fragments, expected);
}

TEST_F(MainFormClockTest, ATickRedrawsOneGridRowAndSelectsIt) {
    Click("ButtonMoreLess");
    Click("ButtonBeginEnd");  // the new session is the second, after the one of yesterday
    auto* grid = Find<SessionGridView>("GridSessions");
    EXPECT_EQ(grid->RowCount(), 2) << "the view knows the new row at once";
    // The spies are attached after Begin, so they record the tick's work and not the adding of the
    // row.
    QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    SelectGridRow(0);  // the user picks another row meanwhile
    Tick(5);

    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    // The first argument is the top left cell and the second the bottom right; both in row 1 means
    // one row is redrawn.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 1);
    EXPECT_EQ(SelectedGridRow(), 1);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "0h 0m 5s");
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "1h 0m 0s");
}

// Hidden in the tray, a tick counts and saves but touches no widget; shown again,
// the window looks as a full refresh of panel and grid would make it.
TEST_F(MainFormClockTest, HiddenTicksTouchNoWidgetAndTheShownWindowCatchesUp) {
    Click("ButtonMoreLess");
    Click("ButtonBeginEnd");
    Tick(1);
    auto* panel = Find<QTextEdit>("RichEdit");
    auto* grid = Find<SessionGridView>("GridSessions");
    form->hide();
    // Attached once the window is hidden, so any signal counted comes from the hidden ticks.
    QSignalSpy text(panel->document(), &QTextDocument::contentsChange);
    QSignalSpy cells(grid->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);
    QSignalSpy selected(grid->selectionModel(), &QItemSelectionModel::selectionChanged);
    Tick(1);
    Tick(61);  // this one saves too
    Tick(1);
    EXPECT_EQ(text.count(), 0);
    EXPECT_EQ(cells.count(), 0);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(selected.count(), 0);
    // Lengths are stored in days, hence the factor 86400. The save came with the long tick, at 1 +
    // 1 + 61 = 63 s; the tick after it was not stored.
    EXPECT_NEAR(ReadProject("Alpha").at(1).SessionLength * 86400, 63, 1e-3);
    // The RTF goes on to 64 s although the panel's document has not been touched.
    EXPECT_NE(form->StatusRtf().find("length: \\b 0h 1m 4s"), std::string::npos);

    SelectGridRow(0);  // as the user left it, hidden meanwhile: the tick's row wins
    Tick(1);
    form->show();
    EXPECT_EQ(Panel(),
              "Project: Alpha\nProject total work time: 1h 1m 5s\n"
              "Current session begin: 2025-12-09 12:00:00\nCurrent session length: 0h 1m 5s");
    // A second panel filled from scratch as the yardstick. It takes over wrap mode, margin and
    // size before Show, so that a difference in the HTML can come only from how the window caught
    // up.
    QTextEdit fresh;
    fresh.setLineWrapMode(QTextEdit::NoWrap);
    fresh.document()->setDocumentMargin(panel->document()->documentMargin());
    fresh.resize(panel->size());
    StatusPanelView freshView(fresh, FormFont(), 8, 0);
    freshView.Show(ReadRtf(form->StatusRtf()));
    EXPECT_EQ(panel->document()->defaultFont().pixelSize(), freshView.FontPixels());
    EXPECT_EQ(panel->toHtml(), fresh.toHtml());
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "0h 1m 5s");
    EXPECT_EQ(SelectedGridRow(), 1);
}

// A project opened while the grid is out of sight costs its view nothing; widened,
// the grid shows every row with the first selected, as a refill does.
TEST_F(MainFormClockTest, TheGridOutOfSightCatchesUpWhenWidened) {
    // The first form is closed before the file is rewritten, so that the new form reads these
    // three sessions.
    form.reset();
    WriteProject("Alpha", {{kNow - 3, kOneHour}, {kNow - 2, 2 * kOneHour}, {kNow - 1, 0}});
    CreateShown();
    auto* grid = Find<SessionGridView>("GridSessions");
    // The project has three sessions, but the view has not been given them while out of sight.
    EXPECT_EQ(grid->RowCount(), 1);
    Click("ButtonMoreLess");
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "2h 0m 0s");
    EXPECT_EQ(SelectedGridRow(), 0);
    // Narrowing and widening again with no change to the sessions must keep the user's row; going
    // back to the first belongs to a refill.
    SelectGridRow(2);
    Click("ButtonMoreLess");
    Click("ButtonMoreLess");
    EXPECT_EQ(SelectedGridRow(), 2);
    EXPECT_EQ(grid->RowCount(), 3);
}

TEST_F(MainFormClockTest, BeginInFrontOfALaterSessionTicksItsOwnRow) {
    form.reset();
    // One session a day before now and one a day after, so the new one goes between them at index
    // 1 and the later one moves to 2.
    WriteProject("Alpha", {{kNow - 1, kOneHour}, {kNow + 1, kOneHour}});
    CreateShown();
    Click("ButtonMoreLess");
    Click("ButtonBeginEnd");
    EXPECT_EQ(form->Counter().CurrentIndex(), 1);
    Tick(1);
    EXPECT_EQ(SelectedGridRow(), 1);
    EXPECT_EQ(Find<SessionGridView>("GridSessions")->model()->rowCount(), 3);
}

TEST_F(MainFormClockTest, ATickThatCannotSaveReturnsAtOnceAndReportsOnce) {
    Click("ButtonBeginEnd");
    files.FailCreates = true;
    Tick(61);  // more than a minute since Begin's save: this one autosaves
    // The handler is back before any box opens, so the timer can fire again.
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // While the box waits, ticks go on counting; the same failure opens no second box.
    double lengthInBox = 0;
    // Runs when the box opens and has to press OK itself, since nobody else will close it.
    boxes.Then([&](QWidget* box) {
        Tick(1);
        Tick(1);
        QCoreApplication::processEvents();
        // Read while the box is still open: 61 s before it and two ticks of 1 s inside make 63.
        lengthInBox = form->List().Sessions()[1].SessionLength;
        qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
    });
    // The box opens from the event queue, not from within the tick's handler.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Names(), std::vector<std::string>{"ErrorBox"});
    EXPECT_EQ(boxes.Seen()[0].Text, "Cannot create file " + dir.File("Alpha.velp") + ".");
    EXPECT_NEAR(lengthInBox * 86400, 63, 1e-3);
    Tick(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_TRUE(form->findChild<QTimer*>("Timer")->isActive());

    files.FailCreates = false;
    // The first tick after files can be created again saves at once, without waiting for another
    // minute: 63 + 1 + 1 = 65 s.
    Tick(1);
    QCoreApplication::processEvents();
    const std::vector<TSession> stored = ReadProject("Alpha");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NEAR(stored[1].SessionLength * 86400, 65, 1e-3);
    EXPECT_EQ(boxes.Seen().size(), 1u);
}

TEST_F(MainFormClockTest, ABeginThatCannotSaveLeavesCaptionsAndStaysIdle) {
    files.FailCreates = true;
    Click("ButtonBeginEnd");
    ASSERT_EQ(boxes.Names(), std::vector<std::string>{"ErrorBox"});
    EXPECT_EQ(boxes.Seen()[0].Text, "Cannot create file " + dir.File("Alpha.velp") + ".");
    // The failed save takes the Begin back, so no session counts that is not on disk.
    EXPECT_FALSE(form->Counter().Running());
    // The first text serves only as the trace's label; ExpectStep clicks nothing.
    ExpectStep({"failed Begin", "&Begin new session", "&Pause", kIdleOpen, false, false});
}

}  // namespace
}  // namespace vel::test
