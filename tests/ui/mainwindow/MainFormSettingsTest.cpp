// Settings applied at creation and written at close.
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <cstring>
#include <limits>
#include <memory>

#include "core/ProjectFile.h"
#include "tests/support/HeldFile.h"
#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/TrayPresence.h"

namespace vel::test {
namespace {

// Writes a settings record, creates the window from it and checks place, width, button caption and
// open project, then closes the window and checks the record it leaves. Stored values that cannot
// be used, such as a place off the screen or a project no longer listed, must fall back without an
// error box, while a record that cannot be read or a locked project shows one. Where a project is
// reopened, the same expectations run twice, with the file read in turn and read ahead. The
// settings and the readAhead flag have to be set before Create, which uses them.
struct PlacementCase {
    const char* What;
    int Left, Top;
    bool AllSessions;
    bool Centred;  // else at Left, Top
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.What;
}

class PlacementTest : public MainFormTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, PlacesAndWidensAsStored) {
    const PlacementCase& c = GetParam();
    TSettings settings = QuietSettings();
    settings.WindowLeft = c.Left;
    settings.WindowTop = c.Top;
    settings.AllSessions = c.AllSessions ? 1 : 0;
    WriteSettings(settings);
    Create();

    EXPECT_TRUE(boxes.Seen().empty());
    // A case with Centred set ignores the stored place, also when just one coordinate is unusable.
    if (c.Centred) {
        // Centred at the compact width: the widened window grows to the right.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Takes off what widening added to the client width, 489 - 245 = 244, to get the compact
        // outer width. In the compact cases nothing is taken off.
        const int compactOuter = form->frameGeometry().width() - (form->ClientWidth() - 245);
        EXPECT_EQ(form->x(), (screen.width() - compactOuter) / 2);
        EXPECT_EQ(form->y(), (screen.height() - form->frameGeometry().height()) / 2);
    } else {
        EXPECT_EQ(form->pos(), QPoint(c.Left, c.Top));
    }
    // 245 is the compact client width and 489 the widened one.
    EXPECT_EQ(form->ClientWidth(), c.AllSessions ? 489 : 245);
    EXPECT_EQ(Caption("ButtonMoreLess"), c.AllSessions ? "&All sessions <<" : "&All sessions >>");
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlacementTest,
    ::testing::Values(
        PlacementCase{"both negative: centred", -1, -1, false, true},
        PlacementCase{"both negative, widened", -300, -2, true, true},
        PlacementCase{"stored place", 100, 80, false, false},
        PlacementCase{"stored place, widened", 100, 80, true, false},
        PlacementCase{"top left corner of the screen", 0, 0, false, false},
        // Where the title bar would not be whole on a screen, the window could not be
        // reached: it is placed as at first start.
        PlacementCase{"left edge off the screen", -5, 40, true, true},
        PlacementCase{"title bar above the screen", 30, -7, false, true},
        PlacementCase{"off every screen (a screen unplugged)", 5000, 4000, false, true},
        PlacementCase{"damaged record", 100000, 100000, true, true},
        PlacementCase{"damaged record at the limits", INT32_MAX, INT32_MIN, true, true},
        PlacementCase{"damaged record at the other limits", INT32_MIN, INT32_MAX, false, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The whole title bar on the screen, and the window widened as stored: its right edge
// may touch the screen's edge, one pixel further and it is placed as at first start.
TEST_F(MainFormTest, AStoredPlaceIsUsedUpToTheScreensEdge) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const bool allSessions : {false, true}) {
        SCOPED_TRACE(allSessions ? "widened" : "compact");
        // Measures the outer width for each of the two layouts first, as the stored place is
        // worked out from it.
        Create();
        if (allSessions) Click("ButtonMoreLess");
        const int outerWidth = form->frameGeometry().width();
        form.reset();

        for (const int beyond : {0, 1}) {
            SCOPED_TRACE(beyond);
            TSettings settings = QuietSettings();
            // QRect::right() is the last column inside, so right() + 1 is the edge. On a screen
            // 1024 wide starting at 0, an outer width of 254 gives 770, where the window just
            // touches the edge; with beyond 1 it gives 771 and would pass it.
            settings.WindowLeft = screen.right() + 1 - outerWidth + beyond;
            settings.WindowTop = 50;
            settings.AllSessions = allSessions ? 1 : 0;
            WriteSettings(settings);
            Create();
            // The edge was worked out from this width, so a different one would make the case
            // meaningless.
            EXPECT_EQ(form->frameGeometry().width(), outerWidth);
            if (beyond == 0) {
                EXPECT_EQ(form->pos(), QPoint(settings.WindowLeft, 50));
            } else {
                EXPECT_NE(form->pos(), QPoint(settings.WindowLeft, 50));
                // The fallback place must hold the whole window, widened or not.
                EXPECT_TRUE(screen.contains(form->frameGeometry()));
            }
            form.reset();
        }
    }
}

TEST_F(MainFormTest, MoreLessTogglesWidthAndCaption) {
    Create();
    Click("ButtonMoreLess");
    EXPECT_EQ(form->ClientWidth(), 489);
    // The content has to follow the window's width in both directions, not just the frame around
    // it.
    EXPECT_EQ(form->centralWidget()->width(), 489);
    EXPECT_EQ(Caption("ButtonMoreLess"), "&All sessions <<");
    Click("ButtonMoreLess");
    EXPECT_EQ(form->ClientWidth(), 245);
    EXPECT_EQ(Caption("ButtonMoreLess"), "&All sessions >>");
}

struct LastProjectCase {
    const char* What;
    std::vector<std::string> Files;  // file i holds i + 1 sessions
    std::string LastProject;
    int OpenedFile;  // -1: no project opens
    std::string Opened;
};

void PrintTo(const LastProjectCase& c, std::ostream* out) {
    *out << c.What;
}

class LastProjectTest : public MainFormTest, public ::testing::WithParamInterface<LastProjectCase> {
protected:
    // The shared body of the two tests below, so that both ways of reading meet the same
    // expectations.
    void ReopensTheListedProject();
};

TEST_P(LastProjectTest, ReopensTheListedProject) {
    ReopensTheListedProject();
}

// Read on a thread of its own while the window is built, as the program start does.
TEST_P(LastProjectTest, ReopensTheListedProjectReadAhead) {
    readAhead = true;
    ReopensTheListedProject();
}

void LastProjectTest::ReopensTheListedProject() {
    const LastProjectCase& c = GetParam();
    for (std::size_t i = 0; i < c.Files.size(); ++i) {
        // A session takes 16 bytes in the file. With i + 1 of them in file i, the session count
        // tells which file was opened: in \"exact spelling wins\", work.velp is file 1 and gives
        // 2.
        dir.Write(c.Files[i], std::string(16 * (i + 1), '\0'));
    }
    WriteSettings(QuietSettings(c.LastProject));
    Create();

    // A last project that is not found is no error: the window starts with none open.
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(form->List().CurrentProject(), c.Opened);
    // Ends here when no project opens, since -1 cannot index the files below.
    if (c.OpenedFile < 0) {
        EXPECT_EQ(SelectedProjectRow(), -1);
        return;
    }
    ASSERT_GE(SelectedProjectRow(), 0);
    // The name shown is the file's own spelling: WORK in the settings opens and selects Work.
    EXPECT_EQ(ListedProjects()[static_cast<std::size_t>(SelectedProjectRow())], c.Opened);
    EXPECT_EQ(form->List().SessionCount(), c.OpenedFile + 1);

    // The listed file is the one saved: no second spelling appears beside it.
    ASSERT_TRUE(CloseWindow());
    // The file has kept its size after the close, 32 bytes for file 1.
    EXPECT_EQ(dir.Read(c.Files[static_cast<std::size_t>(c.OpenedFile)]).size(),
              16u * static_cast<std::size_t>(c.OpenedFile + 1));
    form.reset();
    Create();
    // A save under the spelling from the settings would have added a file, and so one more name to
    // the list.
    EXPECT_EQ(ListedProjects().size(), c.Files.size());
    EXPECT_EQ(form->List().CurrentProject(), c.Opened);
}

// One character longer than the settings record keeps, so the name read back is a shortened one
// that no file has.
const std::string kLongName(101, 'x');

INSTANTIATE_TEST_SUITE_P(
    Names, LastProjectTest,
    ::testing::Values(
        LastProjectCase{"same spelling", {"Work.velp"}, "Work", 0, "Work"},
        LastProjectCase{"other letter case", {"Play.velp", "Work.velp"}, "WORK", 1, "Work"},
        LastProjectCase{"extension in capitals", {"Work.VELP"}, "work", 0, "Work"},
        LastProjectCase{"exact spelling wins", {"Work.velp", "work.velp"}, "work", 1, "work"},
        LastProjectCase{"not listed", {"Work.velp"}, "Play", -1, ""},
        LastProjectCase{
            "a name cut to 100 matches nothing", {kLongName + ".velp"}, kLongName, -1, ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Read ahead, the last project shows as when read in turn: the panel with its
// total, the list, the selected rows, the widened grid.
TEST_F(MainFormTest, AProjectReadAheadShowsAsOneReadInTurn) {
    std::vector<TSession> sessions;
    // The lengths differ and are not exact in binary, so the last bits of their sum depend on how
    // they are added. A total reached in another way can then be told apart.
    for (int i = 0; i < 1000; ++i) sessions.push_back({kNow - 1000 + i, 0.0075 + i * 1e-7});
    // One damaged length in the middle, which both ways of reading have to treat alike.
    sessions[500].SessionLength = std::numeric_limits<double>::quiet_NaN();
    WriteProject("Work", sessions);
    WriteProject("Play", {{kNow, kOneHour}});
    TSettings settings = QuietSettings("Work");
    settings.AllSessions = 1;
    WriteSettings(settings);

    CreateShown();
    // Taken from the window that read in turn, before it is destroyed, to compare the second one
    // with.
    const std::string panel = form->StatusRtf();
    const double total = form->List().ProjectTotal();
    const int projectRow = SelectedProjectRow();
    const int gridRow = SelectedGridRow();
    form.reset();

    // Files and settings are the same as before; this flag is the one difference.
    readAhead = true;
    CreateShown();
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(form->StatusRtf(), panel);
    const double again = form->List().ProjectTotal();
    // Compares the bits, so even a difference in the last place counts. Printing the values helps
    // little there, as they may look equal.
    EXPECT_EQ(std::memcmp(&again, &total, sizeof total), 0) << again << " " << total;
    // As bytes again, because the NaN among the lengths would never compare equal.
    EXPECT_EQ(RecordBytes(form->List().Sessions()), EncodeSessions(sessions));
    EXPECT_EQ(SelectedProjectRow(), projectRow);
    EXPECT_EQ(SelectedGridRow(), gridRow);
    EXPECT_EQ(form->ClientWidth(), 489);
}

struct CreateErrorCase {
    const char* What;
    std::string SettingsBytes;  // "" : a proper record naming "Locked", widened
    bool LockProject;
    std::string Message;  // %s: the project file's path
};

void PrintTo(const CreateErrorCase& c, std::ostream* out) {
    *out << c.What;
}

class CreateErrorTest : public MainFormTest, public ::testing::WithParamInterface<CreateErrorCase> {
protected:
    // Shared by the two tests below. An error has to look the same whether the read was done ahead
    // or in turn.
    void ShowsTheErrorAtOnceAndKeepsTheLayoutsPlace();
};

TEST_P(CreateErrorTest, ShowsTheErrorAtOnceAndKeepsTheLayoutsPlace) {
    ShowsTheErrorAtOnceAndKeepsTheLayoutsPlace();
}

// A read done ahead fails as the read in turn: the same box at the same step.
TEST_P(CreateErrorTest, ShowsTheErrorAtOnceAndKeepsTheLayoutsPlaceReadAhead) {
    // Has to be set before the body calls Create.
    readAhead = true;
    ShowsTheErrorAtOnceAndKeepsTheLayoutsPlace();
}

void CreateErrorTest::ShowsTheErrorAtOnceAndKeepsTheLayoutsPlace() {
    const CreateErrorCase& c = GetParam();
    WriteProject("Locked", {{kNow, kOneHour}});
    if (c.SettingsBytes.empty()) {
        TSettings settings = QuietSettings("Locked");
        settings.AllSessions = 1;
        WriteSettings(settings);
    } else {
        dir.Write("settings", c.SettingsBytes);
    }
    std::unique_ptr<test::HeldFile> held;
    if (c.LockProject) {
        // Held apart from the program's own opens, as another program would.
        held = std::make_unique<test::HeldFile>(dir.File("Locked.velp"));
    }
    // What the tray holds while the error box waits.
    bool trayAddedAtTheBox = false;
    boxes.Then([&](QWidget* box) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* tray = top->findChild<TrayPresence*>()) trayAddedAtTheBox = tray->Added();
        }
        auto* message = qobject_cast<QMessageBox*>(box);
        if (message && message->button(QMessageBox::Ok))
            message->button(QMessageBox::Ok)->click();
        else
            box->close();
    });
    Create();
    held.reset();

    // The message, then the file and the system's reason on a line of their own.
    std::string message = c.Message;
    for (const auto& [mark, path] :
         {std::pair<std::string, std::string>{"%settings", dir.File("settings")},
          {"%s", dir.File("Locked.velp")}}) {
        for (auto at = message.find(mark); at != std::string::npos; at = message.find(mark)) {
            message.replace(at, mark.size(), path);
        }
    }
    ASSERT_EQ(boxes.Names(), std::vector<std::string>{"ErrorBox"});
    EXPECT_EQ(boxes.Seen()[0].Title, "Veltrum");
    EXPECT_EQ(boxes.Seen()[0].Text, message);
    // The window's way back while the box waits, as after any start.
    EXPECT_TRUE(trayAddedAtTheBox);
    EXPECT_EQ(form->pos(), QPoint(384, 136));
    EXPECT_EQ(form->ClientWidth(), 245);
    EXPECT_EQ(Caption("ButtonMoreLess"), "&All sessions >>");
    EXPECT_EQ(form->List().CurrentProject(), "");
    EXPECT_EQ(SelectedProjectRow(), -1);
    EXPECT_FALSE(Enabled("ButtonBeginEnd"));
    // The steps before the settings were done.
    EXPECT_EQ(form->windowTitle(), "Veltrum");
    EXPECT_EQ(ListedProjects(), std::vector<std::string>{"Locked"});
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CreateErrorTest,
    ::testing::Values(
        CreateErrorCase{"short settings file", std::string(50, '\0'), false,
                        "Stream read error.\n%settings: The file is shorter than its 116 bytes."},
        CreateErrorCase{"last project locked", "", true,
                        "Cannot open file %s.\n%s: Another program has the file open."}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(MainFormTest, CloseWritesProjectPlaceWidthAndAutostart) {
    WriteProject("Alpha", {});
    // No last project at the start, so the name found in the record later must come from the
    // click.
    TSettings settings = QuietSettings("");
    // Autostart is asked for in the settings, and its entry is checked after the close.
    settings.RunOnStartup = 1;
    WriteSettings(settings);
    CreateShown();
    ClickProject("Alpha");
    Click("ButtonMoreLess");
    form->move(120, 90);
    ASSERT_TRUE(CloseWindow());

    const std::string bytes = dir.Read("settings");
    // The size has to match before the bytes are copied into the struct.
    ASSERT_EQ(bytes.size(), sizeof(TSettings));
    TSettings stored;
    std::memcpy(&stored, bytes.data(), sizeof stored);
    EXPECT_EQ(stored.LastProject(), "Alpha");
    // Compared with where the window really is, which the move to (120, 90) need not match
    // exactly. The closed window still exists and can be asked.
    EXPECT_EQ(stored.WindowLeft, form->x());
    EXPECT_EQ(stored.WindowTop, form->y());
    EXPECT_EQ(stored.AllSessions, 1);
    EXPECT_EQ(stored.PromptOnExit, 0);
    // The entry holds the program's path in quotes, so that a space in it does not split it,
    // followed by the argument tray.
    EXPECT_EQ(autostart.Entries.at("Veltrum"), "\"" + dir.File("veltrum") + "\" tray");

    // Everything comes back at the next start.
    form.reset();
    // The second start takes its state from the record that the close wrote, which ties writing
    // and reading together.
    Create();
    EXPECT_EQ(form->List().CurrentProject(), "Alpha");
    EXPECT_EQ(form->ClientWidth(), 489);
    EXPECT_EQ(form->pos(), QPoint(stored.WindowLeft, stored.WindowTop));
}

}  // namespace
}  // namespace vel::test
