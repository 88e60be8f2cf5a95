// Commands from outside meet the real window: refused while a dialog or the away
// box waits, a switch of project shows the new one chosen in the list, a note set
// shows in the grid's tip at once, and quit closes without the question.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>

#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/SessionGridView.h"

namespace vel::test {
namespace {

class MainFormCommandsTest : public MainFormTest {
protected:
    void SetUp() override {
        WriteProject("Alpha", {});
        WriteProject("Beta", {});
        TSettings settings = QuietSettings("Alpha");
        settings.PromptOnExit = 1;
        WriteSettings(settings);
        CreateShown();
    }
    CommandReply Run(RequestVerb verb, const std::string& project = "") {
        return form->Control().Execute({verb, project});
    }
};

TEST_F(MainFormCommandsTest, ACommandWhileADialogWaitsIsRefusedAndChangesNothing) {
    CommandReply during;
    boxes.Then([&](QWidget* box) {
        during = Run(RequestVerb::Begin);
        box->close();
    });
    QMessageBox box(QMessageBox::Information, "Veltrum", "waiting", QMessageBox::Ok, form.get());
    box.exec();
    EXPECT_EQ(during.Kind, ReplyKind::Refused);
    EXPECT_EQ(during.Text, "a dialog is open");
    EXPECT_FALSE(form->Counter().Running());
    // Once it is answered, the command runs.
    EXPECT_EQ(Run(RequestVerb::Begin).Kind, ReplyKind::Done);
    EXPECT_TRUE(form->Counter().Counting());
}

TEST_F(MainFormCommandsTest, SwitchingShowsTheNewProjectChosenAndTheButtonsFollow) {
    ASSERT_EQ(Run(RequestVerb::Begin).Kind, ReplyKind::Done);
    clock.AdvanceSeconds(3);
    form->TimerTimer();
    ASSERT_EQ(Run(RequestVerb::Begin, "Beta").Kind, ReplyKind::Done);
    EXPECT_EQ(form->List().CurrentProject(), "Beta");
    auto* list = form->findChild<QListWidget*>("ProjectList");
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(), "Beta");
    EXPECT_EQ(Caption("ButtonBeginEnd"), "&End session");
    ASSERT_EQ(ReadProject("Alpha").size(), 1u);
    EXPECT_NEAR(ReadProject("Alpha")[0].SessionLength, 3 * kOneSecond, 1e-6);

    ASSERT_EQ(Run(RequestVerb::Toggle).Kind, ReplyKind::Done);
    EXPECT_EQ(Caption("ButtonPauseContinue"), "&Continue");
}

TEST_F(MainFormCommandsTest, ANoteSetFromOutsideShowsInTheRunningRowsTip) {
    Click("ButtonMoreLess");  // the grid in sight
    QAbstractItemView* grid = Find<SessionGridView>("GridSessions");
    ASSERT_EQ(Run(RequestVerb::Begin).Kind, ReplyKind::Done);
    QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
    ASSERT_EQ(form->Control().Execute({RequestVerb::Note, "", "fixed the login form"}).Kind,
              ReplyKind::Done);
    // Told, so a tip that shows now is asked for anew.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_TRUE(changed[0][2].value<QList<int>>().contains(Qt::ToolTipRole));
    const QString tip = grid->model()->index(0, 0).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.contains(QStringLiteral("fixed the login form"))) << tip.toStdString();
}

TEST_F(MainFormCommandsTest, QuitClosesWithoutTheQuestionAndSaves) {
    ASSERT_EQ(Run(RequestVerb::Begin).Kind, ReplyKind::Done);
    clock.AdvanceSeconds(2);
    form->TimerTimer();
    boxes.Clear();
    QSignalSpy closed(form.get(), &TMainForm::formClosed);
    EXPECT_EQ(Run(RequestVerb::Quit).Kind, ReplyKind::Done);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(boxes.Seen().empty());  // PromptOnExit is set, yet nothing asked
    ASSERT_EQ(ReadProject("Alpha").size(), 1u);
    EXPECT_NEAR(ReadProject("Alpha")[0].SessionLength, 2 * kOneSecond, 1e-6);
}

}  // namespace
}  // namespace vel::test
