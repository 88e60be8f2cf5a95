/*
 * Drives the report window over real project files in a temporary folder, with a fake clock, a
 * zone without offset and a scripted file chooser. The fixture writes two projects, opens the
 * window, then works it by keys, clicks or direct calls and reads the result back from the table,
 * the labels, the chart or the exported files. Its file system wrapper counts folder listings and
 * can name a file that does not exist. The chart's own tests need no files: they set bars directly
 * and compare label texts, rectangles and the pixels of a grabbed image.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "report/Export.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileSystemWrapper.h"
#include "tests/support/TempDir.h"
#include "ui/report/ReportBarChart.h"
#include "ui/report/ReportWindow.h"

namespace vel::test {
namespace {

// The real files; on demand one more project is listed than the folder holds, as
// when a file goes between the listing and the read.
class GhostFiles final : public FileSystemWrapper {
public:
    GhostFiles() : FileSystemWrapper(DefaultFileSystem()) {}
    bool Ghost = false;
    // Grows with each listing; a test sets it back to zero just before the refresh it wants to
    // measure.
    int Listings = 0;
    std::vector<DirEntry> ListDirectory(const std::string& dir) override {
        ++Listings;
        auto entries = FileSystemWrapper::ListDirectory(dir);
        // Only the listing is changed, so opening the extra name goes to the real folder and fails
        // there.
        if (Ghost) entries.push_back({"Ghost.velp", true});
        return entries;
    }
    // A report only reads, so a call to clean the folder fails the test; the 0 merely satisfies
    // the signature.
    int RemoveLeftoverTemporaries(const std::string&) override {
        ADD_FAILURE() << "the report removed leftover files";
        return 0;
    }
};

class ReportWindowTest : public ::testing::Test {
protected:
    // The week of the 23rd runs from Monday 21 to Sunday 27 December. Alpha has 2 h on Monday and
    // 2 h from 23:00 on Tuesday, half of which falls on Wednesday; Beta adds 0.5 h on Wednesday.
    // That makes the 4h 30m many tests expect, while the hour of 30 November lies outside the
    // week.
    ReportWindowTest() {
        // Wednesday 2026-12-23, 10:00.
        dir.Write("Alpha.velp",
                  EncodeSessions(std::vector<TSession>{{Local(2026, 11, 30, 9), Hours(1)},
                                                       {Local(2026, 12, 21, 9), Hours(2)},
                                                       {Local(2026, 12, 22, 23), Hours(2)}}));
        dir.Write("Beta.velp",
                  EncodeSessions(std::vector<TSession>{{Local(2026, 12, 23, 8), Hours(0.5)}}));
    }

    // The callbacks read open and answer at the moment they are called, so a test can change the
    // chooser's reply after the window is open. Files that the first report should include must be
    // written before this call.
    ReportWindow& Open() {
        ReportWindowServices services{
            files,
            clock,
            dir.Path(),
            [this] { return open; },
            FixedZone(0),
            [this](QWidget*, const QString& caption, const QString&, const QString& suggested) {
                // Each question is recorded before it is answered, so tests can wait on the number
                // of questions; an empty answer stands for a cancelled dialog.
                asked.push_back(caption.toStdString());
                suggestions.push_back(suggested.toStdString());
                return answer;
            }};
        window = std::make_unique<ReportWindow>(std::move(services));
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Focus and Alt mnemonics work only in the active window, and there may be no window
        // manager to make it active.
        QApplication::setActiveWindow(window.get());
        return *window;
    }

    template <class W>
    W* Find(const char* name) const {
        auto* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // The header comes back as row 0 and the totals as the last row, so period number n is at
    // index n, counted from 1. A cell without an item reads as empty text.
    std::vector<std::vector<std::string>> Table() const {
        auto* table = Find<QTableWidget>("TotalsTable");
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> header;
        for (int c = 0; c < table->columnCount(); ++c) {
            header.push_back(table->horizontalHeaderItem(c)->text().toStdString());
        }
        rows.push_back(header);
        for (int r = 0; r < table->rowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < table->columnCount(); ++c) {
                row.push_back(table->item(r, c) ? table->item(r, c)->text().toStdString() : "");
            }
            rows.push_back(row);
        }
        return rows;
    }

    // A button's mnemonic clicks it from a short timer of Qt's (the animated click).
    void AwaitAsked(std::size_t count) {
        // Events must be processed for the click's timer to fire. After 5 seconds the loop gives
        // up, and the caller's own check of the count reports the failure.
        QDeadlineTimer deadline(5000);
        while (asked.size() < count && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go where a keyboard would send them, to the focused widget, so a test that moves
        // the focus also changes who gets the next key.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, key, modifiers);
    }

    TempDir dir;
    GhostFiles files;
    FakeClock clock{Local(2026, 12, 23, 10)};
    // Left as built by default in most tests, so that their sums come from the files alone.
    ProjectSessions open;
    std::string answer;
    std::vector<std::string> asked, suggestions;
    // Declared last and so destroyed first, while the folder, the file system and the clock that
    // the window uses still exist.
    std::unique_ptr<ReportWindow> window;
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(ReportWindowTest, ThisWeekPerDayForEveryProject) {
    Open();
    EXPECT_EQ(Find<QComboBox>("RangeChoice")->currentText().toStdString(), "This week");
    // Alpha's session from Tuesday 23:00 to Wednesday 01:00 is split at midnight, an hour to each
    // day. Days without work keep their row, so the week has seven periods between the header and
    // the total.
    EXPECT_EQ(Table(), (Rows{{"Period", "Total", "Alpha", "Beta"},
                             {"2026-12-21", "2h 0m 0s", "2h 0m 0s", "0h 0m 0s"},
                             {"2026-12-22", "1h 0m 0s", "1h 0m 0s", "0h 0m 0s"},
                             {"2026-12-23", "1h 30m 0s", "1h 0m 0s", "0h 30m 0s"},
                             {"2026-12-24", "0h 0m 0s", "0h 0m 0s", "0h 0m 0s"},
                             {"2026-12-25", "0h 0m 0s", "0h 0m 0s", "0h 0m 0s"},
                             {"2026-12-26", "0h 0m 0s", "0h 0m 0s", "0h 0m 0s"},
                             {"2026-12-27", "0h 0m 0s", "0h 0m 0s", "0h 0m 0s"},
                             {"Total", "4h 30m 0s", "4h 0m 0s", "0h 30m 0s"}}));
    auto* chart = Find<ReportBarChart>("ReportChart");
    // The bars follow the period rows only; the total row has none. Bar 2 is Wednesday: 1 h of
    // Alpha and 0.5 h of Beta make 1.5.
    ASSERT_EQ(chart->Bars().size(), 7u);
    EXPECT_EQ(chart->Bars()[2].Label.toStdString(), "12-23");
    EXPECT_NEAR(chart->Bars()[2].Hours, 1.5, 1e-6);
    // Taller bar for more time, none for a day without.
    EXPECT_GT(chart->BarRect(0).height(), chart->BarRect(2).height());
    EXPECT_GT(chart->BarRect(2).height(), chart->BarRect(1).height());
    EXPECT_TRUE(chart->BarRect(3).isEmpty());
    EXPECT_EQ(chart->TopLabel().toStdString(), "2 h");
    EXPECT_EQ(Find<QLabel>("TotalLabel")->text().toStdString(),
              "2026-12-21 to 2026-12-27: 4h 30m 0s");
    EXPECT_FALSE(Find<QDateEdit>("FromEdit")->isEnabled());
}

// The top is a round number at or above the highest bar, in hours, minutes or seconds by its size:
// 0.75 h is 45 minutes and gives 50 min, 0.1 h is 6 minutes and gives 10 min. With no time at all
// the axis still gets a height, 1 h.
TEST(ReportBarChartTest, AxisCountsInAUnitThatFits) {
    const struct {
        double Hours;
        const char* Top;
    } cases[] = {{0, "1 h"},      {4.5, "5 h"},        {12, "20 h"},
                 {167, "200 h"},  {1, "1 h"},          {0.75, "50 min"},
                 {0.1, "10 min"}, {3.0 / 3600, "5 s"}, {0.4 / 3600, "0.5 s"}};
    ReportBarChart chart;
    chart.resize(400, 150);
    for (const auto& c : cases) {
        chart.SetBars({{QStringLiteral("12-21"), c.Hours}, {QStringLiteral("12-22"), c.Hours / 2}});
        EXPECT_EQ(chart.TopLabel().toStdString(), c.Top) << c.Hours;
        // The highest bar stays inside the chart and takes a fair part of its height.
        if (c.Hours > 0) {
            EXPECT_GE(chart.BarRect(0).top(), 0) << c.Hours;
            // The loosest fits here, 12 h under 20 h and 6 minutes under 10, still fill 60 percent
            // of the axis, so a quarter of the chart's height leaves room for the labels.
            EXPECT_GE(chart.BarRect(0).height(), chart.height() / 4) << c.Hours;
            EXPECT_GT(chart.BarRect(0).height(), chart.BarRect(1).height()) << c.Hours;
        } else {
            EXPECT_TRUE(chart.BarRect(0).isEmpty());
        }
    }
}

TEST_F(ReportWindowTest, RangesAndGroupingsByKeyboard) {
    Open();
    // Alt+R to the range list, two down: this month; Alt+G, down twice: per month.
    Key(Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), Find<QComboBox>("RangeChoice"));
    // The first step passes last week and the second reaches this month; the date fields follow
    // the choice although they cannot be edited.
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Find<QDateEdit>("FromEdit")->date(), QDate(2026, 12, 1));
    EXPECT_EQ(Find<QDateEdit>("ToEdit")->date(), QDate(2026, 12, 31));
    Key(Qt::Key_G, Qt::AltModifier);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(Table(),
              (Rows{{"Period", "Total", "Alpha", "Beta"},
                    {"2026-12 (2026-12-01 .. 2026-12-31)", "4h 30m 0s", "4h 0m 0s", "0h 30m 0s"},
                    {"Total", "4h 30m 0s", "4h 0m 0s", "0h 30m 0s"}}));
    // Last month, per ISO week: November's weeks, cut to the month.
    Key(Qt::Key_R, Qt::AltModifier);
    // One further down from this month is last month; below, one up from per month is per week.
    Key(Qt::Key_Down);
    Key(Qt::Key_G, Qt::AltModifier);
    Key(Qt::Key_Up);
    const Rows rows = Table();
    // November 2026 begins on a Sunday, so W44 has one day in the month, and it ends on a Monday,
    // so W49 has one too. Six weeks with the header and the total make eight rows.
    ASSERT_EQ(rows.size(), 8u);  // header, W44 .. W49, total
    // Each week with its days; the two at the month's edges only partly in it.
    EXPECT_EQ(rows[1][0], "2026-W44 (2026-11-01 .. 2026-11-01) partial");
    EXPECT_EQ(rows[2][0], "2026-W45 (2026-11-02 .. 2026-11-08)");
    EXPECT_EQ(rows[7][0], "Total");
    EXPECT_EQ(rows[6], (std::vector<std::string>{"2026-W49 (2026-11-30 .. 2026-11-30) partial",
                                                 "1h 0m 0s", "1h 0m 0s", "0h 0m 0s"}));
    EXPECT_EQ(Find<QLabel>("TotalLabel")->text().toStdString(),
              "2026-11-01 to 2026-11-30: 1h 0m 0s");
}

TEST_F(ReportWindowTest, CustomRangeTakesTheDatesTyped) {
    Open();
    auto* range = Find<QComboBox>("RangeChoice");
    range->setFocus();
    Key(Qt::Key_End);  // the custom range, the last choice
    ASSERT_EQ(range->currentText().toStdString(), "Custom range");
    auto* from = Find<QDateEdit>("FromEdit");
    auto* to = Find<QDateEdit>("ToEdit");
    EXPECT_TRUE(from->isEnabled());
    // Starts from the range shown before, this week.
    EXPECT_EQ(from->date(), QDate(2026, 12, 21));
    Key(Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), from);
    // With only the day section selected, the typed digits replace the day and leave month and
    // year as they are.
    from->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(from, "22");
    to->setFocus();
    to->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(to, "23");
    // Monday is now outside, so Alpha keeps just the two halves of its session across midnight,
    // and the total falls from 4h 30m to 2h 30m.
    EXPECT_EQ(Table(), (Rows{{"Period", "Total", "Alpha", "Beta"},
                             {"2026-12-22", "1h 0m 0s", "1h 0m 0s", "0h 0m 0s"},
                             {"2026-12-23", "1h 30m 0s", "1h 0m 0s", "0h 30m 0s"},
                             {"Total", "2h 30m 0s", "2h 0m 0s", "0h 30m 0s"}}));
    // The last day before the first: no days, said in words.
    to->setDate(QDate(2026, 12, 20));
    EXPECT_EQ(Table(), (Rows{{"Period", "Total", "Alpha", "Beta"},
                             {"Total", "0h 0m 0s", "0h 0m 0s", "0h 0m 0s"}}));
    EXPECT_EQ(Find<QLabel>("TotalLabel")->text().toStdString(),
              "The range has no days: the first day lies after the last.");
}

TEST_F(ReportWindowTest, OneProjectAndTheRunningSession) {
    // Alpha is open and counting: the list holds its last tick (0), the caller knows 1.5 h.
    static const std::vector<TSession> alpha{{Local(2026, 12, 23, 8), 0}};
    // Set before Open, so the first report already has it. The running session counts with the 1.5
    // h given here, not with the 0 in the list. The list is static because open belongs to the
    // fixture and outlives the test's body.
    open = ProjectSessions{"Alpha", alpha, 0, Hours(1.5)};
    Open();
    auto* project = Find<QComboBox>("ProjectChoice");
    ASSERT_EQ(project->count(), 3);  // all, Alpha, Beta
    project->setFocus();
    Key(Qt::Key_Down);  // Alpha
    EXPECT_EQ(project->currentText().toStdString(), "Alpha");
    const Rows rows = Table();
    // With one project chosen its column would repeat the total, so only the period and the total
    // remain. Row 3 below is Wednesday, after the header, Monday and Tuesday.
    ASSERT_EQ(rows[0], (std::vector<std::string>{"Period", "Total"}));
    // The open project's own list, not its file: the file's three sessions are not shown.
    EXPECT_EQ(rows[3], (std::vector<std::string>{"2026-12-23", "1h 30m 0s"}));
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"Total", "1h 30m 0s"}));
    // A refresh keeps the project chosen.
    QTest::mouseClick(Find<QPushButton>("ButtonRefresh"), Qt::LeftButton);
    EXPECT_EQ(project->currentText().toStdString(), "Alpha");
}

TEST_F(ReportWindowTest, ExportsWriteTheShownRange) {
    Open();
    // The reply has to be in place before the key is sent, since the chooser is answered as soon
    // as it is asked.
    answer = dir.File("totals.csv");
    Key(Qt::Key_C, Qt::AltModifier);  // Totals as &CSV...
    AwaitAsked(1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Export totals as CSV");
    EXPECT_EQ(suggestions[0], "veltrum-totals-2026-12-21-2026-12-27.csv");
    const std::string totals = dir.Read("totals.csv");
    EXPECT_EQ(totals.substr(0, totals.find("\r\n")),
              "Period,First day,Last day,Project,Seconds,Seconds exact,Length");
    EXPECT_NE(totals.find("2026-12-23,2026-12-23,2026-12-23,Beta,1800,1800.000,0h 30m 0s\r\n"),
              std::string::npos);

    answer = dir.File("sessions.csv");
    QTest::mouseClick(Find<QPushButton>("ButtonSessionsCsv"), Qt::LeftButton);
    // Sessions are written whole, not split by day: the one across midnight is a single row of
    // 7200 seconds, where the table shows an hour on each day. The November session is outside the
    // range and missing.
    EXPECT_EQ(
        dir.Read("sessions.csv"),
        "Project,Begin,End,Seconds,Seconds exact,Length,Note\r\n"
        "Alpha,2026-12-21T09:00:00+00:00,2026-12-21T11:00:00+00:00,7200,7200.000,2h 0m 0s,\r\n"
        "Alpha,2026-12-22T23:00:00+00:00,2026-12-23T01:00:00+00:00,7200,7200.000,2h 0m 0s,\r\n"
        "Beta,2026-12-23T08:00:00+00:00,2026-12-23T08:30:00+00:00,1800,1800.000,0h 30m "
        "0s,\r\n");

    answer = dir.File("sessions.ics");
    Key(Qt::Key_I, Qt::AltModifier);
    // The count covers the whole test: totals, sessions and now the calendar. The mouse click
    // above needed no wait, as it acts before it returns.
    AwaitAsked(3);
    const std::string ics = dir.Read("sessions.ics");
    EXPECT_EQ(ics.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
    // The zone has no offset, so 23:00 local is also 23:00 in UTC; the stamp checked next is the
    // fake clock's 10:00.
    EXPECT_NE(ics.find("DTSTART:20261222T230000Z\r\nDTEND:20261223T010000Z\r\nSUMMARY:Alpha\r\n"),
              std::string::npos);
    EXPECT_NE(ics.find("DTSTAMP:20261223T100000Z\r\n"), std::string::npos);

    // Cancelled: nothing written.
    answer.clear();
    EXPECT_FALSE(window->ExportCalendar());
    EXPECT_FALSE(dir.Exists("veltrum-2026-12-21-2026-12-27.ics"));
    // A folder that is not there: the save's own error, and nothing made.
    answer = dir.File("no/such/folder.csv");
    // Called directly and not through the button, because Qt does not support exceptions thrown
    // through its event handling; here the error reaches the test.
    EXPECT_THROW(window->ExportTotalsCsv(), EFCreateError);
}

TEST_F(ReportWindowTest, TabReachesEveryControlAndEscCloses) {
    Open();
    Find<QComboBox>("ProjectChoice")->setFocus();
    std::vector<std::string> order;
    // Ten stops, and the tenth Tab comes back to the first. The date fields are disabled for this
    // week and the machine choice is hidden, so Tab passes them by. A QTableWidget normally uses
    // Tab to move between cells, so this one has to let the key through.
    for (int i = 0; i < 10; ++i) {
        order.push_back(QApplication::focusWidget()->objectName().toStdString());
        Key(Qt::Key_Tab);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"ProjectChoice", "RangeChoice", "GroupChoice",
                                               "TotalsTable", "ButtonTotalsCsv",
                                               "ButtonSessionsCsv", "ButtonCalendar",
                                               "ButtonTimesheet", "ButtonRefresh", "ButtonClose"}));
    EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "ProjectChoice");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ReportWindowTest, AFileThatCannotBeReadLeavesTheTableAsItWas) {
    Open();
    const Rows before = Table();
    // The project is listed but has no file, so the refresh fails while reading. The table below
    // must equal the earlier one, which means that the new report has to be complete before the
    // old one is replaced.
    files.Ghost = true;
    try {
        window->Refresh();
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + dir.File("Ghost.velp"));
    }
    EXPECT_EQ(Table(), before);
}

TEST_F(ReportWindowTest, ReportsChangeNoFile) {
    const std::string alpha = dir.Read("Alpha.velp"), beta = dir.Read("Beta.velp");
    Open();
    for (int g = 0; g < 3; ++g) Find<QComboBox>("GroupChoice")->setCurrentIndex(g);
    window->Refresh();
    EXPECT_EQ(dir.Read("Alpha.velp"), alpha);
    EXPECT_EQ(dir.Read("Beta.velp"), beta);
    // Looking at reports must not leave a settings file behind either.
    EXPECT_FALSE(dir.Exists("settings"));
}

// The folder is listed as often for forty projects as for two: never once per project,
// also when their files end in ".VELP".
TEST_F(ReportWindowTest, TheFolderIsListedAsOftenForManyProjectsAsForTwo) {
    Open();
    // Set to zero after Open, so that only the refresh is counted and both measurements cover the
    // same work.
    files.Listings = 0;
    window->Refresh();
    const int forTwo = files.Listings;
    // Without this, two counts of zero would agree and prove nothing.
    EXPECT_GT(forTwo, 0);
    for (int i = 0; i < 38; ++i) {
        dir.Write("Project " + std::to_string(i) + ".VELP",
                  EncodeSessions(std::vector<TSession>{{Local(2026, 12, 22, 9), Hours(1)}}));
    }
    files.Listings = 0;
    window->Refresh();
    EXPECT_EQ(files.Listings, forTwo);
    // And every one of them is counted.
    const Rows rows = Table();
    // 38 new projects with Alpha and Beta make 40 columns after Period and Total; sorted by name,
    // "Project 0" is the third project, at index 2 + 2.
    ASSERT_EQ(rows.front().size(), 2u + 40u);
    EXPECT_EQ(rows.front()[2 + 2], "Project 0");
}

// With a shared folder set, another machine's projects count beside these: a project of
// the same name on both is one column, and "Machine" chooses one machine or all.
TEST_F(ReportWindowTest, AnotherMachinesSessionsCountAndOneMachineCanBeChosen) {
    TempDir shared;
    // The options name the shared folder and this computer's own id and label. The other machine
    // is a subfolder named by its id, with its label in machine.ini and its project files beside
    // it.
    dir.Write("options.ini",
              "[Shared]\nFolder=" + shared.Path() + "\nMachine=00000000000000aa\nLabel=office\n");
    std::filesystem::create_directory(shared.File("11111111111111bb"));
    shared.Write("11111111111111bb/machine.ini", "[Machine]\nFormat=1\nLabel=laptop\n");
    shared.Write("11111111111111bb/Beta.velp",
                 EncodeSessions(std::vector<TSession>{{Local(2026, 12, 22, 8), Hours(3)}}));
    // Twenty letters are no session data. A broken file of another machine is left out and named
    // in the tooltip, while an unreadable file of this folder makes the refresh fail.
    shared.Write("11111111111111bb/Gamma.velp", std::string(20, 'x'));  // half-written
    Open();
    auto* machine = Find<QComboBox>("MachineChoice");
    EXPECT_TRUE(machine->isVisible());
    ASSERT_EQ(machine->count(), 3);
    EXPECT_EQ(machine->itemText(1).toStdString(), "office (this computer)");
    EXPECT_EQ(machine->itemText(2).toStdString(), "laptop");
    // This week: Alpha 2 h on Monday and 1 h + 1 h across midnight, Beta 0.5 h here and 3 h
    // on the laptop.
    const Rows all = Table();
    // Beta's 0.5 h here and 3 h on the laptop share one column, 3h 30m; with Alpha's 4 h that is
    // 7h 30m.
    EXPECT_EQ(all.back(),
              (std::vector<std::string>{"Total", "7h 30m 0s", "4h 0m 0s", "3h 30m 0s"}));
    auto* total = Find<QLabel>("TotalLabel");
    EXPECT_NE(total->text().indexOf("1 file(s) of other machines left out"), -1)
        << total->text().toStdString();
    EXPECT_NE(total->toolTip().indexOf("Gamma.velp"), -1) << total->toolTip().toStdString();

    machine->setCurrentIndex(2);
    // Changing the index from code does not emit activated, which QComboBox sends for a user's
    // choice, so the test emits it. The laptop has one readable project, and the table then shows
    // no column beside the total.
    emit machine->activated(2);
    EXPECT_EQ(Table().back(), (std::vector<std::string>{"Total", "3h 0m 0s"}));
    machine->setCurrentIndex(1);
    emit machine->activated(1);
    EXPECT_EQ(Table().back(),
              (std::vector<std::string>{"Total", "4h 30m 0s", "4h 0m 0s", "0h 30m 0s"}));
}

TEST_F(ReportWindowTest, WithoutASharedFolderThereIsNoMachineChoice) {
    Open();
    EXPECT_FALSE(Find<QComboBox>("MachineChoice")->isVisible());
}

}  // namespace
TEST_F(ReportWindowTest, TheTimesheetIsAPdfOfTheShownRangeWithTheNameOfTheOptions) {
    // Written before the window opens; the name must turn up in the finished PDF below.
    dir.Write("options.ini", "[Timesheet]\nName=Ada Example\n");
    Open();
    answer = dir.File("sheet.pdf");
    Key(Qt::Key_M, Qt::AltModifier);  // Ti&mesheet...
    AwaitAsked(1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Save timesheet as PDF");
    EXPECT_EQ(suggestions[0], "veltrum-timesheet-2026-12-21-2026-12-27.pdf");
    const std::string pdf = dir.Read("sheet.pdf");
    // The signature is checked first, so something is verified even where the text cannot be
    // extracted.
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    FILE* pipe = popen(("pdftotext '" + dir.File("sheet.pdf") + "' - 2>/dev/null").c_str(), "r");
    std::string text;
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    // If pdftotext is missing, the shell ends with a status other than zero, and the rest of the
    // test is skipped rather than failed.
    const bool read = pipe && pclose(pipe) == 0;
    if (!read) GTEST_SKIP() << "pdftotext is not installed (scripts/setup.sh test)";
    EXPECT_NE(text.find("Ada Example"), std::string::npos) << text;
    EXPECT_NE(text.find("2026-12-21 .. 2026-12-27"), std::string::npos) << text;
    EXPECT_NE(text.find("Alpha"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 1"), std::string::npos) << text;
}

TEST_F(ReportWindowTest, ALongNameIsElidedInItsHeaderAndWholeInItsTooltip) {
    const std::string longName = "A project with a name far longer than any column should be";
    // The file is empty: a project without sessions still gets its column.
    dir.Write(longName + ".velp", "");
    Open();
    auto* table = Find<QTableWidget>("TotalsTable");
    QTableWidgetItem* header = nullptr;
    int column = -1;
    for (int c = 0; c < table->columnCount(); ++c) {
        // The column is found by its tooltip, because the header's text is expected to be cut
        // short.
        if (table->horizontalHeaderItem(c)->toolTip().toStdString() == longName) {
            header = table->horizontalHeaderItem(c);
            column = c;
        }
    }
    ASSERT_NE(header, nullptr);
    EXPECT_NE(header->text().toStdString(), longName);
    EXPECT_TRUE(header->text().endsWith(QChar(0x2026))) << header->text().toStdString();
    // Its column no wider than a short name's would be beside it.
    EXPECT_LE(table->columnWidth(column), 200);
}

// The tile of a rectangle's top left 8 x 8 pixels (defined with the chart's tests).
QByteArray TileAt(const QImage& image, const QRect& rect);

TEST_F(ReportWindowTest, EachProjectsHeaderShowsItsPaintInTheChart) {
    // Alpha's hour on Tuesday, Beta's and ten more projects' too.
    dir.Write("Beta.velp",
              EncodeSessions(std::vector<TSession>{{Local(2026, 12, 22, 8), Hours(1)}}));
    for (int p = 0; p < 10; ++p) {
        dir.Write("P" + std::to_string(p) + ".velp",
                  EncodeSessions(std::vector<TSession>{{Local(2026, 12, 22, 12), Hours(1)}}));
    }
    Open();
    // Twelve projects share Tuesday's bar, so the window is made tall enough for each part to be
    // at least 8 pixels high, the size of the tile compared.
    window->resize(1000, 1000);
    QApplication::processEvents();
    auto* table = Find<QTableWidget>("TotalsTable");
    auto* chart = Find<ReportBarChart>("ReportChart");
    ASSERT_EQ(table->columnCount(), 2 + 12);
    const QImage image = chart->grab().toImage();
    // Columns 0 and 1 are Period and Total, so column c belongs to project c - 2 of the chart.
    for (int c = 2; c < table->columnCount(); ++c) {
        const std::size_t project = static_cast<std::size_t>(c - 2);
        const QRect part = chart->PartRect(1, project);  // Tuesday's bar
        ASSERT_GE(part.height(), 8) << c;
        const QIcon icon = table->horizontalHeaderItem(c)->icon();
        ASSERT_FALSE(icon.isNull()) << c;
        // The icon is taken at a size it really has, since scaling would blur the pattern.
        const QImage drawn = icon.pixmap(icon.availableSizes().value(0)).toImage();
        // The swatch is where the icon is not transparent.
        QRect painted;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                // United pixel by pixel, the rectangle grows to the bounds of the opaque area,
                // whose corner is where the pattern starts.
                if (qAlpha(drawn.pixel(x, y)) == 255) painted |= QRect(x, y, 1, 1);
            }
        }
        // Both images are brought to one pixel format, so that equal colours give equal numbers in
        // the tiles.
        const QImage swatch = drawn.convertToFormat(image.format());
        ASSERT_GE(painted.width(), 8) << c;
        ASSERT_GE(painted.height(), 8) << c;
        EXPECT_EQ(TileAt(swatch, painted).toStdString(), TileAt(image, part).toStdString())
            << table->horizontalHeaderItem(c)->text().toStdString();
    }
}

TEST_F(ReportWindowTest, AnEmptyRangeSaysThereAreNoSessions) {
    Open();
    // Last week is 14 to 20 December, between the November session and this week's. Here the
    // change of index alone renews the report, with no activated signal.
    window->findChild<QComboBox*>(QStringLiteral("RangeChoice"))->setCurrentIndex(1);  // last week
    ASSERT_EQ(window->Shown().Total, 0);
    EXPECT_EQ(Find<QLabel>("TotalLabel")->text().toStdString(), "No sessions in this range");
}

TEST(ReportBarChartTest, BarsStackByProjectInColoursOfTheirOwnAndTellTheirValues) {
    ReportBarChart chart;
    chart.resize(400, 180);
    chart.SetProjects({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    // Each bar has its label, its hours and the share of each project in the order of SetProjects:
    // 3 h are 2 of Alpha and 1 of Beta.
    chart.SetBars({{QStringLiteral("12-21"), 3, {2, 1}},
                   {QStringLiteral("12-22"), 1, {0, 1}},
                   {QStringLiteral("12-23"), 0, {0, 0}}});
    const QImage image = chart.grab().toImage();
    const QRect bar = chart.BarRect(0);
    ASSERT_FALSE(bar.isEmpty());
    // Alpha's two hours at the foot, Beta's one above.
    const QColor low = image.pixelColor(bar.center().x(), bar.bottom() - 2);
    const QColor high = image.pixelColor(bar.center().x(), bar.top() + 2);
    EXPECT_EQ(low, ReportBarChart::ProjectColour(0));
    EXPECT_EQ(high, ReportBarChart::ProjectColour(1));
    // The second bar holds only Beta and still shows Beta's colour: a colour goes with the
    // project, not with the place in the bar.
    const QColor second = image.pixelColor(chart.BarRect(1).center());
    EXPECT_EQ(second, ReportBarChart::ProjectColour(1));
    EXPECT_NE(ReportBarChart::ProjectColour(0), ReportBarChart::ProjectColour(1));

    EXPECT_EQ(chart.BarText(0).toStdString(), "12-21: 3h 0m 0s (Alpha 2h 0m 0s, Beta 1h 0m 0s)");
    // A project without time in the bar is left out of its text.
    EXPECT_EQ(chart.BarText(1).toStdString(), "12-22: 1h 0m 0s (Beta 1h 0m 0s)");
    EXPECT_EQ(chart.accessibleDescription().toStdString(),
              "12-21: 3h 0m 0s; 12-22: 1h 0m 0s; 12-23: 0h 0m 0s. The largest is 12-21 with 3h 0m "
              "0s.");
    // Round ticks from 0 to the top, evenly apart.
    const std::vector<double> ticks = chart.Ticks();
    // Three ticks mean at least one between 0 and the top. As the first is 0, the second equals
    // the step that the loop compares the others with.
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_EQ(ticks.front(), 0);
    EXPECT_EQ(ticks.back(), 5);
    for (std::size_t k = 1; k < ticks.size(); ++k)
        EXPECT_DOUBLE_EQ(ticks[k] - ticks[k - 1], ticks[1]);
}

// The pixels of a rectangle's top left 8 x 8, where a pattern's tile starts: two
// parts painted alike give the same, two painted otherwise not.
QByteArray TileAt(const QImage& image, const QRect& rect) {
    QByteArray tile;
    // Reads a full 8 x 8 whatever the rectangle's size, so callers check first that it is at least
    // that large.
    for (int y = rect.top(); y < rect.top() + 8; ++y) {
        for (int x = rect.left(); x < rect.left() + 8; ++x) {
            // Written as hexadecimal text, so that a failed comparison prints colours that can be
            // read.
            tile += QByteArray::number(image.pixel(x, y), 16) + ' ';
        }
    }
    return tile;
}

TEST(ReportBarChartTest, EveryProjectOfMoreThanEightHasAPaintOfItsOwnInBarsAndLegend) {
    ReportBarChart chart;
    // An axis for 12 h goes up to 20 h, so an hour takes a twentieth of the plot; parts of 8
    // pixels need a plot at least 160 high.
    chart.resize(900, 640);
    QStringList names;
    for (int p = 0; p < 12; ++p) names << QStringLiteral("Project %1").arg(p);
    chart.SetProjects(names);
    // Twelve parts of an hour in one bar; the second bar holds the last four only.
    chart.SetBars({{QStringLiteral("12-21"), 12, std::vector<double>(12, 1.0)},
                   {QStringLiteral("12-22"), 4, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}}});
    const QImage image = chart.grab().toImage();
    std::vector<QByteArray> tiles;
    for (std::size_t p = 0; p < 12; ++p) {
        const QRect part = chart.PartRect(0, p), swatch = chart.LegendSwatch(p);
        ASSERT_GE(part.height(), 8) << p;
        ASSERT_GE(swatch.width(), 8) << p;
        ASSERT_GE(swatch.height(), 8) << p;
        tiles.push_back(TileAt(image, part));
        EXPECT_EQ(TileAt(image, swatch), tiles.back())
            << "the legend paints project " << p << " as its bar does";
        // In the second bar these four parts stand at other heights than in the first. Equal tiles
        // show that a pattern starts at the part's own corner and not at the chart's.
        if (p >= 8) {
            const QRect again = chart.PartRect(1, p);
            ASSERT_GE(again.height(), 8) << p;
            EXPECT_EQ(TileAt(image, again), tiles.back())
                << "project " << p << " in the second bar";
        }
    }
    for (std::size_t a = 0; a < tiles.size(); ++a) {
        for (std::size_t b = a + 1; b < tiles.size(); ++b) {
            EXPECT_NE(tiles[a], tiles[b]) << "projects " << a << " and " << b << " look alike";
        }
    }
    // The ninth is the first colour again, told apart by its stripes.
    EXPECT_EQ(ReportBarChart::ProjectColour(8), ReportBarChart::ProjectColour(0));
    // The first eight differ by colour alone, so the corner pixel of the first part is its plain
    // colour.
    EXPECT_EQ(image.pixelColor(chart.PartRect(0, 0).topLeft()), ReportBarChart::ProjectColour(0));
}

// A tip lists a bar's few parts; for a bar of many it names the part pointed at, so
// it never grows wider than the screen with fifty names.
TEST(ReportBarChartTest, HoveringABarOfManyPartsNamesThePartPointedAt) {
    ReportBarChart chart;
    chart.resize(600, 400);
    QStringList names;
    for (int p = 0; p < 12; ++p) names << QStringLiteral("P%1").arg(p);
    chart.SetProjects(names);
    std::vector<double> few(12, 0.0), many(12, 1.0);
    few[3] = 2;
    few[5] = 1;
    chart.SetBars({{QStringLiteral("12-21"), 3, few}, {QStringLiteral("12-22"), 12, many}});
    // Project 9 in the second bar is one of twelve equal parts; the first bar has time for
    // projects 3 and 5 only.
    const QRect fewBar = chart.BarRect(0), part = chart.PartRect(1, 9);
    // The space above a bar counts as the bar. With two parts the text is the same there, but with
    // twelve it gives only the number of projects, as no part is pointed at. Left of the axis
    // there is no bar and no text.
    const struct {
        const char* Where;
        QPoint At;
        const char* Shown;
    } cases[] = {
        {"a bar of two parts", fewBar.center(), "12-21: 3h 0m 0s (P3 2h 0m 0s, P5 1h 0m 0s)"},
        {"above it", QPoint(fewBar.center().x(), 1), "12-21: 3h 0m 0s (P3 2h 0m 0s, P5 1h 0m 0s)"},
        {"a part of twelve", part.center(), "12-22: 12h 0m 0s, 12 projects\nP9: 1h 0m 0s"},
        {"above the twelve", QPoint(part.center().x(), chart.BarRect(1).top() - 2),
         "12-22: 12h 0m 0s, 12 projects"},
        {"left of the axis", QPoint(1, fewBar.center().y()), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(chart.HoverText(c.At).toStdString(), c.Shown) << c.Where;
}

TEST(ReportBarChartTest, NoLabelIsCutAtTheChartsEdge) {
    ReportBarChart chart;
    // Seven slots in 300 pixels are less than 43 pixels each, too narrow for a label such as
    // "2026-W46".
    chart.resize(300, 150);
    std::vector<ReportBarChart::Bar> bars;
    // Seven weeks whose labels are wider than their slots: the last label drawn
    // stands at the right edge.
    for (int w = 46; w <= 52; ++w) bars.push_back({QStringLiteral("2026-W%1").arg(w), 1});
    chart.SetBars(bars);
    const QImage image = chart.grab().toImage();
    // The rightmost column of pixels below the plot holds no text: a label ends inside.
    const int x = chart.width() - 1;
    const QColor background = image.pixelColor(x, chart.height() - 2);
    // Starts 3 pixels below the bars to be clear of the axis line, then goes down to the last row;
    // a label running past the edge would leave a pixel of another colour in this column.
    for (int y = chart.BarRect(0).bottom() + 3; y < chart.height(); ++y)
        EXPECT_EQ(image.pixelColor(x, y), background) << y;
}

}  // namespace vel::test
