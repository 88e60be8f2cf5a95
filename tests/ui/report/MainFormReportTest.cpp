#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTableWidget>
#include <QTest>

#include "core/ProjectFile.h"
#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/report/ReportWindow.h"

namespace vel::test {
namespace {

class MainFormReportTest : public MainFormTest {
protected:
    QAction* ReportAction() const {
        auto* action = form->findChild<QAction*>(QStringLiteral("MainMenuReport"));
        EXPECT_NE(action, nullptr);
        return action;
    }
    ReportWindow* Window() const {
        return form->findChild<ReportWindow*>(QStringLiteral("ReportWindow"));
    }
    // The total of the shown range, from the table's last row.
    std::string ShownTotal() const {
        auto* table = Window()->findChild<QTableWidget*>(QStringLiteral("TotalsTable"));
        return table->item(table->rowCount() - 1, 1)->text().toStdString();
    }
};

TEST_F(MainFormReportTest, ReportComesAfterSettingsOnTheMenuBar) {
    CreateShown();
    std::vector<std::string> texts;
    for (QAction* a : form->menuBar()->actions()) texts.push_back(a->text().toStdString());
    EXPECT_EQ(texts, (std::vector<std::string>{"&Settings", "&Report...", "About..."}));
}

TEST_F(MainFormReportTest, OpensOneWindowThatCountsTheRunningSessionUpToNow) {
    // Tuesday 2025-12-09 12:00; Alpha holds an hour of yesterday.
    WriteProject("Alpha", {{kNow - 1, kOneHour}});
    WriteSettings(QuietSettings("Alpha"));
    CreateShown();
    Click("ButtonBeginEnd");
    ASSERT_TRUE(form->Counter().Counting());
    const std::string fileWhileCounting = dir.Read("Alpha.velp");
    // 40 minutes pass without a tick reaching the list.
    clock.AdvanceSeconds(40 * 60);

    ReportAction()->trigger();
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_EQ(ShownTotal(), "1h 40m 0s");

    clock.AdvanceSeconds(20 * 60);
    ReportAction()->trigger();  // the same window, brought up to date
    EXPECT_EQ(form->findChildren<ReportWindow*>().size(), 1u);
    EXPECT_EQ(ShownTotal(), "2h 0m 0s");

    // Looking changed nothing the window or the files hold.
    EXPECT_EQ(dir.Read("Alpha.velp"), fileWhileCounting);
    EXPECT_TRUE(form->Counter().Counting());
    EXPECT_EQ(form->List().Sessions().back().SessionLength, 0);

    QTest::keyClick(Window(), Qt::Key_Escape);
    EXPECT_FALSE(Window()->isVisible());
    EXPECT_TRUE(form->isVisible());
}

}  // namespace
}  // namespace vel::test
