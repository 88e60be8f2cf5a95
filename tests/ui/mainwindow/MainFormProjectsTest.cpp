// The project list and its New, Delete and Rename commands.
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>
#include <filesystem>
#include <memory>

#include "tests/support/HeldFile.h"
#include "tests/ui/mainwindow/MainFormFixture.h"

namespace vel::test {
namespace {

// Drives the project list of a real main window over a temporary folder that holds Alpha with one
// session and Beta with two. SetUp writes the files before the window is made, and names no last
// project, so a test starts with nothing open or selected. Answers for dialogs and confirmation
// boxes have to be queued before the click that raises them. The tests then compare the rows
// listed, the selected row, the project held open and the files on disk, because these can differ.
// Two parameterised groups repeat one scenario for several ways of clearing the selection and
// several file faults.
class MainFormProjectsTest : public MainFormTest {
protected:
    void SetUp() override {
        WriteProject("Alpha", {{kNow - 2, kOneHour}});
        WriteProject("Beta", {{kNow - 3, kOneHour}, {kNow - 1, kOneMinute}});
        WriteSettings(QuietSettings());
        CreateShown();
    }
    // Sorts a copy of the listed names, so that a comparison does not depend on the order in which
    // the window lists the projects.
    std::vector<std::string> SortedListing() const {
        std::vector<std::string> names = ListedProjects();
        std::sort(names.begin(), names.end());
        return names;
    }
    // The project the form holds open, which is not the same as the selected row: after New the
    // row is -1 while the old project is still open.
    std::string Open() const { return form->List().CurrentProject(); }
};

// A name wider than the list is cut off there; resting the mouse on it shows it whole.
TEST_F(MainFormProjectsTest, AListItemShowsItsWholeNameAsItsTip) {
    const std::string longName =
        "A project whose name is far longer than the list of projects is wide, to the end";
    WriteProject(longName, {});
    WriteProject("caf\xe9", {});  // not UTF-8: the tip reads as the item does
    // The two files were written after SetUp made its window, so a second window is made to list
    // them.
    form.reset();
    CreateShown();
    QListWidget* list = List();
    ASSERT_EQ(list->count(), 4);
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        SCOPED_TRACE(item->text().toStdString());
        const QRect place = list->visualItemRect(item);
        // The help event goes straight to the viewport with the local and the global point, so the
        // test need not wait for the mouse to rest.
        QHelpEvent help(QEvent::ToolTip, place.center(),
                        list->viewport()->mapToGlobal(place.center()));
        QApplication::sendEvent(list->viewport(), &help);
        EXPECT_TRUE(QToolTip::isVisible());
        // Visibility alone would not tell this row's tip from one left by the row before; the text
        // ties it to the item.
        EXPECT_EQ(QToolTip::text(), item->text());
        QToolTip::hideText();
    }
    const auto names = ListedProjects();
    EXPECT_NE(std::find(names.begin(), names.end(), longName), names.end());
    // Checks the premise: a name that fitted the list would prove nothing about names that are cut
    // off.
    EXPECT_GT(list->fontMetrics().horizontalAdvance(QString::fromStdString(longName)),
              list->viewport()->width());
}

TEST_F(MainFormProjectsTest, AClickOpensAProjectAndTheKeysStepThroughThem) {
    ASSERT_EQ(ListedProjects().size(), 2u);
    ClickProject(0);
    // The expected name is read from the list itself, as the test does not assume which project
    // comes first.
    EXPECT_EQ(Open(), ListedProjects()[0]);
    EXPECT_TRUE(Enabled("ButtonBeginEnd"));

    QTest::keyClick(List(), Qt::Key_Down);
    EXPECT_EQ(Open(), ListedProjects()[1]);
    QTest::keyClick(List(), Qt::Key_Up);
    EXPECT_EQ(Open(), ListedProjects()[0]);
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(MainFormProjectsTest, NewProjectIsListedUnselectedAndTheOpenOneStaysOpen) {
    ClickProject("Alpha");
    dialogs->Names = {"Gamma"};
    Click("ButtonNewProject");

    EXPECT_EQ(dialogs->NameShownWith, std::vector<std::string>{""});
    EXPECT_TRUE(dir.Exists("Gamma.velp"));
    // A project without sessions is a file of zero bytes.
    EXPECT_EQ(dir.Read("Gamma.velp"), "");
    EXPECT_EQ(SortedListing(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(SelectedProjectRow(), -1);
    EXPECT_EQ(Open(), "Alpha");
    // Alpha's single session is still loaded, although no row is selected any more.
    EXPECT_EQ(form->List().SessionCount(), 1);

    ClickProject("Gamma");
    EXPECT_EQ(Open(), "Gamma");
}

TEST_F(MainFormProjectsTest, NewProjectCancelledOrRefusedChangesNothing) {
    // The first click takes the nullopt and counts as Cancel; the second takes a name whose slash
    // cannot be part of a file name.
    dialogs->Names = {std::nullopt, std::string("a/b")};
    Click("ButtonNewProject");
    EXPECT_TRUE(boxes.Seen().empty());
    Click("ButtonNewProject");  // a name the file system cannot take
    ASSERT_EQ(boxes.Names(), std::vector<std::string>{"ErrorBox"});
    // The box has two lines: the action that failed with its path, then the path again with the
    // reason.
    EXPECT_EQ(boxes.Seen()[0].Text,
              "Cannot create file " + dir.File("a/b.velp") + ".\n" + dir.File("a/b.velp") +
                  ": The name holds a character that file names do not allow.");
    EXPECT_EQ(SortedListing(), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(MainFormProjectsTest, DeleteAsksAndOnYesRemovesTheFileAndClosesTheProject) {
    ClickProject("Beta");
    // Answering No first shows that the file and the open project survive the question; the same
    // command with Yes then removes both.
    boxes.Answer("ButtonNo");
    Click("ButtonDeleteProject");
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Title, "Confirm");
    EXPECT_EQ(boxes.Seen()[0].Text, "Are you sure you wish to remove project 'Beta'?");
    EXPECT_TRUE(dir.Exists("Beta.velp"));
    EXPECT_EQ(Open(), "Beta");

    boxes.Answer("ButtonYes");
    Click("ButtonDeleteProject");
    EXPECT_FALSE(dir.Exists("Beta.velp"));
    EXPECT_EQ(ListedProjects(), std::vector<std::string>{"Alpha"});
    // Alpha is still listed but does not take over the selection, so nothing is open and the
    // commands that need a project go off.
    EXPECT_EQ(SelectedProjectRow(), -1);
    EXPECT_EQ(Open(), "");
    EXPECT_FALSE(Enabled("ButtonBeginEnd"));
    EXPECT_FALSE(Enabled("ButtonAddSession"));
}

// How a user might try to clear the list's selection.
enum class Clearing { ClickBelowTheItems, CtrlClickOnTheItem, CtrlSpace };

struct ClearingCase {
    const char* What;
    Clearing How;
};

// GoogleTest finds this by argument lookup and prints the words in What for a failing case instead
// of the raw bytes of the struct.
void PrintTo(const ClearingCase& c, std::ostream* out) {
    *out << c.What;
}

// Adds a parameter to the project fixture, so every case starts from the same fresh window with
// Alpha and Beta.
class KeptSelectionTest : public MainFormProjectsTest,
                          public ::testing::WithParamInterface<ClearingCase> {};

TEST_P(KeptSelectionTest, TheOpenProjectStaysSelectedAndItsCommandsAct) {
    ClickProject("Beta");
    // Beta's row is remembered rather than assumed, since the listing order is not fixed here.
    const int beta = SelectedProjectRow();
    ASSERT_GE(beta, 0);
    QListWidget* list = List();
    switch (GetParam().How) {
        case Clearing::ClickBelowTheItems: {
            const QRect last = list->visualItemRect(list->item(list->count() - 1));
            // The click lands 10 pixels under the last item, and this makes sure there is empty
            // viewport there. With the item ending at 35, the click is at 45 and the viewport must
            // be taller than 55.
            ASSERT_LT(last.bottom() + 20, list->viewport()->height());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              QPoint(last.center().x(), last.bottom() + 10));
            break;
        }
        case Clearing::CtrlClickOnTheItem:
            // In a Qt view with single selection, Ctrl+click on the selected item normally
            // deselects it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualItemRect(list->item(beta)).center());
            break;
        case Clearing::CtrlSpace:
            // Keys go to the list itself, while the mouse clicks above go to its viewport.
            QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
            break;
    }
    EXPECT_EQ(SelectedProjectRow(), beta);
    EXPECT_EQ(Open(), "Beta");

    // No keeps the project, so the command can be tried without harm; the question naming Beta
    // shows which project it would act on.
    boxes.Answer("ButtonNo");
    Click("ButtonDeleteProject");
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].Text, "Are you sure you wish to remove project 'Beta'?");
}

// The generated names are Case0 to Case2, because test names may not hold the spaces and signs
// found in What.
INSTANTIATE_TEST_SUITE_P(
    Ways, KeptSelectionTest,
    ::testing::Values(ClearingCase{"a click below the items", Clearing::ClickBelowTheItems},
                      ClearingCase{"a Ctrl+click on the item", Clearing::CtrlClickOnTheItem},
                      ClearingCase{"Ctrl+Space", Clearing::CtrlSpace}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MainFormProjectsTest, AClickBelowTheItemsSelectsNothingWhenNothingWasSelected) {
    QListWidget* list = List();
    // With only two items listed, a point 5 pixels above the viewport's bottom edge lies below
    // them.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(10, list->viewport()->height() - 5));
    EXPECT_EQ(SelectedProjectRow(), -1);
    EXPECT_EQ(Open(), "");
}

TEST_F(MainFormProjectsTest, DeleteAndRenameNeedASelectedItem) {
    // SetUp opened nothing, so both commands must return before they ask anything.
    Click("ButtonDeleteProject");
    Click("ButtonRenameProject");
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_TRUE(dialogs->NameShownWith.empty());
}

TEST_F(MainFormProjectsTest, RenameOffersTheOpenNameAndOpensTheRenamedProject) {
    ClickProject("Beta");
    dialogs->Names = {"Delta"};
    Click("ButtonRenameProject");

    EXPECT_EQ(dialogs->NameShownWith, std::vector<std::string>{"Beta"});
    EXPECT_FALSE(dir.Exists("Beta.velp"));
    // Both of Beta's sessions are found under the new name, so the rename carried the contents
    // along.
    EXPECT_EQ(ReadProject("Delta").size(), 2u);
    EXPECT_EQ(SortedListing(), (std::vector<std::string>{"Alpha", "Delta"}));
    EXPECT_EQ(Open(), "Delta");
    EXPECT_EQ(form->List().SessionCount(), 2);
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(MainFormProjectsTest, ARenameThatDoesNotHappenLeavesTheOldProjectOpen) {
    ClickProject("Beta");
    // The rename fails in the file system, so Delta.velp does not come into being and the box
    // reports that it cannot be opened.
    files.FailRenames = true;
    dialogs->Names = {"Delta"};
    Click("ButtonRenameProject");
    ASSERT_EQ(boxes.Names(), std::vector<std::string>{"ErrorBox"});
    EXPECT_EQ(boxes.Seen()[0].Text, "Cannot open file " + dir.File("Delta.velp") + ".\n" +
                                        dir.File("Delta.velp") + ": No such file or folder.");
    EXPECT_EQ(SortedListing(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Open(), "Beta");
    EXPECT_EQ(form->List().SessionCount(), 2);
}

TEST_F(MainFormProjectsTest, ANameWithRtfCharactersIsShownLiterally) {
    // Backslashes and braces are RTF syntax, and \b0 would switch bold off if it reached the panel
    // unescaped.
    const std::string name = "C:\\{x}\\b0 y";
    WriteProject(name, {});
    form.reset();
    CreateShown();
    ClickProject(name);
    ASSERT_EQ(Open(), name);
    // Each backslash and brace of the name gets a backslash in front, so \b0 in the name becomes
    // \\b0; the last \b0 is the panel's own end of bold.
    EXPECT_NE(form->StatusRtf().find("\\pard Project: \\b C:\\\\\\{x\\}\\\\b0 y\\b0 \r\n"),
              std::string::npos);
    // Reading the panel back as plain text shows that the escaped markup yields the very name
    // again.
    const QString panel = Find<QTextEdit>("RichEdit")->toPlainText();
    EXPECT_TRUE(panel.startsWith(QString::fromStdString("Project: " + name + "\n")))
        << panel.toStdString();
}

enum class Fault { Locked, DeletedBehind, MadeADirectory };

struct FaultCase {
    const char* What;
    Fault Kind;
    // Has no full stop at its end, as the test adds one when it builds the expected text.
    const char* Reason;  // the system's, as the box's second line gives it
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.What;
}

class ProjectFaultTest : public MainFormProjectsTest,
                         public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ProjectFaultTest, OpeningShowsTheErrorAndTheWindowGoesOn) {
    // Alpha is opened first so that the failed opening has a project to fall back to.
    ClickProject("Alpha");
    const std::string beta = dir.File("Beta.velp");
    // Declared outside the switch, because the file is held for as long as this object lives.
    std::unique_ptr<test::HeldFile> held;
    switch (GetParam().Kind) {
        case Fault::Locked:
            held = std::make_unique<test::HeldFile>(beta);
            break;
        case Fault::DeletedBehind:
            std::filesystem::remove(beta);
            break;
        case Fault::MadeADirectory:
            // The file has to go first, as a folder cannot be created under a name that is taken.
            std::filesystem::remove(beta);
            std::filesystem::create_directory(beta);
            break;
    }
    ClickProject("Beta");

    ASSERT_EQ(boxes.Names(), std::vector<std::string>{"ErrorBox"});
    EXPECT_EQ(boxes.Seen()[0].Text,
              "Cannot open file " + beta + ".\n" + beta + ": " + GetParam().Reason + ".");
    EXPECT_EQ(Open(), "Alpha");
    EXPECT_EQ(form->List().SessionCount(), 1);
    EXPECT_TRUE(form->isVisible());
    // The list shows the project that stayed open, not the one that failed.
    ASSERT_GE(SelectedProjectRow(), 0);
    EXPECT_EQ(ListedProjects()[static_cast<std::size_t>(SelectedProjectRow())], "Alpha");

    // The window goes on: the open project still counts and saves.
    Click("ButtonBeginEnd");
    // The fake clock moves only when told to, so these two seconds are the length of the session.
    // Alpha then has its first session and this one.
    clock.AdvanceSeconds(2);
    Click("ButtonBeginEnd");
    EXPECT_EQ(ReadProject("Alpha").size(), 2u);
    EXPECT_EQ(boxes.Seen().size(), 1u);

    if (held) {
        // Once the other program lets go, a click on the same item opens it.
        held.reset();
        // The selection went back to Alpha after the failure, so this click is again a change of
        // project. The box count stays at one.
        ClickProject("Beta");
        EXPECT_EQ(Open(), "Beta");
        EXPECT_EQ(boxes.Seen().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProjectFaultTest,
    ::testing::Values(FaultCase{"locked by another program", Fault::Locked,
                                "Another program has the file open"},
                      FaultCase{"deleted", Fault::DeletedBehind, "No such file or folder"},
                      FaultCase{"made a directory", Fault::MadeADirectory, "It is a folder"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MainFormProjectsTest, AFailedFirstOpenLeavesNoItemSelected) {
    // Unlike the fault cases above, no project was open before, so there is no row to return to
    // and the selection must end at -1.
    std::filesystem::remove(dir.File("Beta.velp"));
    ClickProject("Beta");
    ASSERT_EQ(boxes.Names(), std::vector<std::string>{"ErrorBox"});
    EXPECT_EQ(Open(), "");
    EXPECT_EQ(SelectedProjectRow(), -1);
    // With nothing selected the project commands have nothing to act on.
    Click("ButtonDeleteProject");
    // Still the one error box: Delete raised no question.
    EXPECT_EQ(boxes.Seen().size(), 1u);
}

TEST_F(MainFormProjectsTest, ASaveOverADirectoryShowsTheErrorAndTheClockStaysIdle) {
    ClickProject("Beta");
    // The file is swapped after it was opened, so the opening succeeds and the first save is what
    // fails.
    std::filesystem::remove(dir.File("Beta.velp"));
    std::filesystem::create_directory(dir.File("Beta.velp"));
    // Beginning a session already saves the project, so the error comes here and not at the end of
    // the session.
    Click("ButtonBeginEnd");
    ASSERT_EQ(boxes.Names(), std::vector<std::string>{"ErrorBox"});
    EXPECT_EQ(boxes.Seen()[0].Text, "Cannot create file " + dir.File("Beta.velp") + ".\n" +
                                        dir.File("Beta.velp") + ": It is a folder.");
    EXPECT_FALSE(form->Counter().Running());
    EXPECT_EQ(Caption("ButtonBeginEnd"), "&Begin new session");
    EXPECT_TRUE(Enabled("ProjectList"));
}

}  // namespace
}  // namespace vel::test
