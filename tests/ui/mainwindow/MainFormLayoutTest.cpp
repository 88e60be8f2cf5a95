// The window as it comes up: its controls, their places and order, and the first
// start without any file.
#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/SessionGridView.h"
#include "ui/TrayPresence.h"

namespace vel::test {
namespace {

// One expected control; Place is relative to the central widget.
struct ControlCase {
    const char* Name;
    QRect Place;
    const char* Caption;  // nullptr: no caption
};

// The left column runs from 4 to 241 and with a margin of 4 gives the compact width of 245. The
// right column starts at 248, so it lies wholly outside the compact window. The bottom buttons end
// at 284 + 25 = 309, and the same margin makes the height 313.
const ControlCase kControls[] = {
    {"LabelProjects", {4, 4, 237, 13}, "Projects"},
    {"ProjectList", {4, 20, 237, 117}, nullptr},
    {"ButtonNewProject", {4, 144, 77, 25}, "New"},
    {"ButtonDeleteProject", {84, 144, 77, 25}, "Delete"},
    {"ButtonRenameProject", {164, 144, 77, 25}, "Rename"},
    {"Bevel", {4, 176, 237, 9}, nullptr},
    {"ButtonBeginEnd", {4, 184, 117, 25}, "&Begin new session"},
    {"ButtonPauseContinue", {124, 184, 117, 25}, "&Pause"},
    {"RichEdit", {4, 216, 237, 65}, nullptr},
    {"ButtonMoreLess", {124, 284, 117, 25}, "&All sessions >>"},
    {"LabelPreviousSessions", {248, 4, 237, 13}, "Previous sessions"},
    {"GridSessions", {248, 20, 237, 257}, nullptr},
    {"ButtonAddSession", {248, 284, 77, 25}, "Add"},
    {"ButtonRemoveSession", {328, 284, 77, 25}, "Remove"},
    {"ButtonEditSession", {408, 284, 77, 25}, "Edit"},
};

// Gives the text with its & mnemonic mark still in it. A widget that is neither a button nor a
// label gives an empty string.
std::string CaptionOf(const QWidget* widget) {
    if (auto* button = qobject_cast<const QPushButton*>(widget))
        return button->text().toStdString();
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text().toStdString();
    return "";
}

// The window is never shown here, so places and captions must be right from construction alone.
TEST_F(MainFormTest, EveryControlHasItsNamePlaceAndCaption) {
    Create();
    for (const ControlCase& control : kControls) {
        const QWidget* widget = Find<QWidget>(control.Name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), control.Place) << control.Name;
        // geometry() is relative to the parent, so the places compare only if the parent is the
        // central widget itself.
        EXPECT_EQ(widget->parentWidget(), form->centralWidget()) << control.Name;
        if (control.Caption) {
            EXPECT_EQ(CaptionOf(widget), control.Caption) << control.Name;
        }
    }
    EXPECT_EQ(form->windowTitle(), "Veltrum");
    EXPECT_EQ(form->centralWidget()->size(), QSize(245, 313));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "fixed border";
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
}

// Walks the focus chain instead of pressing Tab. The chain takes no notice of whether a control is
// enabled, so Pause belongs to the order even while no session runs.
TEST_F(MainFormTest, TabOrderRunsDownTheLeftColumnThenThroughTheGrid) {
    Create();
    const std::vector<std::string> expected = {
        "ProjectList",      "ButtonNewProject",    "ButtonDeleteProject", "ButtonRenameProject",
        "ButtonBeginEnd",   "ButtonPauseContinue", "ButtonMoreLess",      "GridSessions",
        "ButtonAddSession", "ButtonRemoveSession", "ButtonEditSession"};
    std::vector<std::string> order;
    QWidget* widget = Find<QWidget>("ProjectList");
    // The chain is a ring, and the project list is both its start and its end mark, so the test
    // comes after the first step.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order.push_back(widget->objectName().toStdString());
        widget = widget->nextInFocusChain();
    } while (widget != Find<QWidget>("ProjectList"));
    // Scroll bars and the like have no tab stop; the named controls come in this order.
    std::vector<std::string> named;
    for (const std::string& name : order) {
        if (std::find(expected.begin(), expected.end(), name) != expected.end())
            named.push_back(name);
    }
    EXPECT_EQ(named, expected);
    EXPECT_EQ(Find<QWidget>("RichEdit")->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainFormTest, MenuBarHoldsThreeCommandsAndNoMenus) {
    Create();
    QMenuBar* bar = form->menuBar();
    EXPECT_EQ(bar->objectName(), "MainMenu");
    const QList<QAction*> actions = bar->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->objectName(), "MainMenuSettings");
    EXPECT_EQ(actions[0]->text(), "&Settings");
    EXPECT_EQ(actions[1]->objectName(), "MainMenuReport");
    EXPECT_EQ(actions[1]->text(), "&Report...");
    EXPECT_EQ(actions[2]->objectName(), "MainMenuAbout");
    EXPECT_EQ(actions[2]->text(), "About...");
    // With no menu attached, each entry is a command that fires directly from the bar.
    for (QAction* action : actions) EXPECT_EQ(action->menu(), nullptr);

    // Triggering About first and checking both counters would show the two commands wired the
    // wrong way round.
    actions[2]->trigger();
    EXPECT_EQ(dialogs->AboutShown, 1);
    EXPECT_EQ(dialogs->SettingsShown, 0);
    actions[0]->trigger();
    EXPECT_EQ(dialogs->SettingsShown, 1);
}

TEST_F(MainFormTest, GridShowsHeaderAndOneBlankRowInFixedColumns) {
    Create();
    auto* grid = Find<SessionGridView>("GridSessions");
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Session begin");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Session length");
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid->RowHeight(), 20);
    // Half each at least, and wide enough for a whole begin in this font.
    const int w = grid->width() - 2 * grid->frameWidth();
    EXPECT_GE(grid->columnWidth(0), w / 2);
    EXPECT_GT(grid->columnWidth(0),
              grid->fontMetrics().horizontalAdvance(QStringLiteral("2000-12-28 20:58:58")));
    // The horizontal scroll bar is always off, so anything wider than this could not be scrolled
    // to.
    EXPECT_LE(grid->columnWidth(0) + grid->columnWidth(1), w);
}

TEST_F(MainFormTest, StatusPanelIsAFlatReadOnlyDisabledView) {
    Create();
    auto* panel = Find<QTextEdit>("RichEdit");
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_TRUE(panel->isReadOnly());
    EXPECT_EQ(panel->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(panel->lineWrapMode(), QTextEdit::NoWrap);
    // Disabled, but its text is not greyed out.
    EXPECT_EQ(panel->palette().color(QPalette::Disabled, QPalette::Text),
              panel->palette().color(QPalette::Active, QPalette::WindowText));
}

// Neither a settings file nor a project exists, so this is what a new user meets. The position is
// checked before show(), the control states after it.
TEST_F(MainFormTest, FirstStartIsCompactCentredEmptyAndIdle) {
    Create();
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(form->ClientWidth(), 245);
    EXPECT_EQ(Caption("ButtonMoreLess"), "&All sessions >>");
    // Centred with the outer size known before the window shows.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = form->frameGeometry().size();
    // Integer division rounds an odd remainder down: an outer width of 245 on a screen 1920 wide
    // gives 1675 / 2 = 837.
    EXPECT_EQ(form->pos(),
              QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));
    form->show();

    EXPECT_EQ(List()->count(), 0);
    EXPECT_TRUE(Enabled("ProjectList"));
    EXPECT_TRUE(Enabled("ButtonNewProject"));
    for (const char* off : {"ButtonBeginEnd", "ButtonPauseContinue", "ButtonAddSession",
                            "ButtonRemoveSession", "ButtonEditSession"}) {
        EXPECT_FALSE(Enabled(off)) << off;
    }
    // The four captions stand even with no project open, each with an empty value, and no line
    // break follows the last.
    EXPECT_EQ(Find<QTextEdit>("RichEdit")->toPlainText().toStdString(),
              "Project: \nProject total work time: \nCurrent session begin: \n"
              "Current session length: ");
    // The one-second timer exists from the start but does not tick while no session is being
    // counted.
    EXPECT_FALSE(form->findChild<QTimer*>("Timer")->isActive());
    EXPECT_EQ(form->findChild<QTimer*>("Timer")->interval(), 1000);
    EXPECT_FALSE(form->Tray().ShowsActive());
    EXPECT_EQ(form->Tray().Icon().toolTip(), "Veltrum");

    // Begin with no project open does nothing at all.
    Click("ButtonBeginEnd");
    EXPECT_FALSE(form->Counter().Running());
    EXPECT_FALSE(dir.Exists("settings"));
}

// Both projects are written before the window is made, and with no sessions, since an empty
// project is still listed.
TEST_F(MainFormTest, ProjectListItemsAreThirteenPixelsHigh) {
    WriteProject("one", {});
    WriteProject("two", {});
    CreateShown();
    ASSERT_EQ(List()->count(), 2);
    EXPECT_EQ(List()->visualItemRect(List()->item(0)).height(), 13);
    // QRect::bottom() is top + height - 1, so the + 1 asks for rows that touch without a gap: a
    // row at 0 with height 13 has bottom 12, and the next starts at 13.
    EXPECT_EQ(List()->visualItemRect(List()->item(1)).top(),
              List()->visualItemRect(List()->item(0)).bottom() + 1);
    // No settings were written, so there is no last project to open and nothing is selected.
    EXPECT_EQ(SelectedProjectRow(), -1);
}

}  // namespace
}  // namespace vel::test
