// The main window by keyboard alone: Tab goes round every control and out of the
// grid, Enter presses the focused button, and the focus can be seen.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/SessionGridView.h"

namespace vel::test {
namespace {

class MainFormKeyboardTest : public MainFormTest {
protected:
    void SetUp() override {
        WriteProject("Alpha", {{kNow - 2, kOneHour}, {kNow - 1, 2 * kOneHour}});
        WriteSettings(QuietSettings("Alpha"));
        CreateShown();
        Click("ButtonMoreLess");
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        QCoreApplication::processEvents();
    }

    QWidget* Focus() const { return QApplication::focusWidget(); }
    std::string FocusName() const {
        return Focus() ? Focus()->objectName().toStdString() : std::string("(none)");
    }
};

// Every enabled control in its tab order, idle with a project open; the status
// panel takes no focus and Pause waits for a running session.
const std::vector<std::string> kTabOrder = {
    "ProjectList",         "ButtonNewProject", "ButtonDeleteProject", "ButtonRenameProject",
    "ButtonBeginEnd",      "ButtonMoreLess",   "GridSessions",        "ButtonAddSession",
    "ButtonRemoveSession", "ButtonEditSession"};

TEST_F(MainFormKeyboardTest, TabAndShiftTabGoRoundEveryControlThroughTheGrid) {
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        Find<QWidget>("ProjectList")->setFocus(Qt::OtherFocusReason);
        std::vector<std::string> seen;
        for (std::size_t i = 0; i <= kTabOrder.size(); ++i) {
            seen.push_back(FocusName());
            ASSERT_NE(Focus(), nullptr);
            QTest::keyClick(Focus(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
        }
        std::vector<std::string> expected = kTabOrder;
        if (backwards) std::reverse(expected.begin() + 1, expected.end());
        expected.push_back("ProjectList");
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(MainFormKeyboardTest, FoldedTheGridAndItsButtonsTakeNoFocus) {
    const std::vector<std::string> column = {"GridSessions", "ButtonAddSession",
                                             "ButtonRemoveSession", "ButtonEditSession"};
    // From the grid itself, as a keyboard user folds it: Shift+Tab, then Enter.
    Find<QWidget>("GridSessions")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(FocusName(), "ButtonMoreLess");
    QTest::keyClick(Focus(), Qt::Key_Return);
    ASSERT_EQ(Caption("ButtonMoreLess"), "&All sessions >>");

    // The left column's controls in their order, and round again.
    const std::vector<std::string> folded(kTabOrder.begin(), kTabOrder.begin() + 6);
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "Shift+Tab" : "Tab");
        Find<QWidget>("ProjectList")->setFocus(Qt::OtherFocusReason);
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < 2 * folded.size(); ++i) {
            ASSERT_NE(Focus(), nullptr);
            seen.push_back(FocusName());
            QTest::keyClick(Focus(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
        }
        std::vector<std::string> round = folded;
        if (backwards) std::reverse(round.begin() + 1, round.end());
        std::vector<std::string> expected = round;
        expected.insert(expected.end(), round.begin(), round.end());
        EXPECT_EQ(seen, expected);
    }
    // Nor by any other way a key could give it: Enter on the grid opens no dialog.
    for (const std::string& name : column) {
        auto* control = Find<QWidget>(name.c_str());
        control->setFocus(Qt::TabFocusReason);
        EXPECT_NE(Focus(), control) << name;
        EXPECT_FALSE(control->isVisible()) << name;
    }
    QTest::keyClick(Find<QWidget>("GridSessions"), Qt::Key_Return);
    EXPECT_TRUE(dialogs->SessionShownWith.empty());

    // Widened again, the tab order is the whole one.
    QTest::mouseClick(Find<QPushButton>("ButtonMoreLess"), Qt::LeftButton);
    Find<QWidget>("ProjectList")->setFocus(Qt::OtherFocusReason);
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < kTabOrder.size(); ++i) {
        seen.push_back(FocusName());
        QTest::keyClick(Focus(), Qt::Key_Tab);
    }
    EXPECT_EQ(seen, kTabOrder);
}

TEST_F(MainFormKeyboardTest, TabInTheGridMovesOnAndArrowsStillMoveTheRow) {
    auto* grid = Find<SessionGridView>("GridSessions");
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(SelectedGridRow(), 1);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "ButtonAddSession");
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "ButtonMoreLess");
    EXPECT_EQ(SelectedGridRow(), 1);
}

// Enter does what Space does on every button of the window: one press, one click,
// however long the key is held.
TEST_F(MainFormKeyboardTest, EnterOnAFocusedButtonPressesItOnce) {
    struct Case {
        const char* button;
        Qt::Key key;
    };
    const std::vector<Case> cases = {
        {"ButtonMoreLess", Qt::Key_Return},      {"ButtonMoreLess", Qt::Key_Enter},
        {"ButtonNewProject", Qt::Key_Return},    {"ButtonRenameProject", Qt::Key_Return},
        {"ButtonAddSession", Qt::Key_Return},    {"ButtonEditSession", Qt::Key_Return},
        {"ButtonRemoveSession", Qt::Key_Return}, {"ButtonDeleteProject", Qt::Key_Return},
        {"ButtonBeginEnd", Qt::Key_Return},      {"ButtonPauseContinue", Qt::Key_Return},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A confirmation that was up took the activation with it.
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        auto* button = Find<QPushButton>(c.button);
        ASSERT_TRUE(button->isEnabled());
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(Focus(), button);
        QSignalSpy clicked(button, &QPushButton::clicked);
        const Qt::KeyboardModifiers mods =
            c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, c.key, mods, QStringLiteral("\r"));
        QKeyEvent repeat(QEvent::KeyPress, c.key, mods, QStringLiteral("\r"), true);
        QKeyEvent release(QEvent::KeyRelease, c.key, mods, QStringLiteral("\r"));
        QApplication::sendEvent(button, &press);
        QApplication::sendEvent(button, &repeat);
        QApplication::sendEvent(button, &release);
        EXPECT_EQ(clicked.count(), 1);
    }
    // The handlers ran: the dialogs were asked, the confirmations came, the clock began.
    EXPECT_EQ(dialogs->NameShownWith.size(), 2u);
    EXPECT_EQ(dialogs->SessionShownWith.size(), 2u);
    EXPECT_EQ(boxes.Names(), (std::vector<std::string>{"ConfirmBox", "ConfirmBox"}));
    EXPECT_EQ(Caption("ButtonPauseContinue"), "&Continue");
    EXPECT_EQ(Caption("ButtonMoreLess"), "&All sessions <<");
}

// A focused button looks other than an unfocused one from the window's first
// showing, before any Tab, and still after a mouse click.
TEST_F(MainFormKeyboardTest, TheFocusedControlShowsItsFocus) {
    auto* button = Find<QPushButton>("ButtonNewProject");
    auto* list = Find<QWidget>("ProjectList");
    auto looks = [&](QWidget* focus) {
        focus->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(Focus(), focus);
        return button->grab().toImage();
    };

    EXPECT_NE(looks(button), looks(list));
    QTest::mouseClick(Find<QPushButton>("ButtonMoreLess"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("ButtonMoreLess"), Qt::LeftButton);
    EXPECT_NE(looks(button), looks(list));
}

// A window that never asked for it behaves the same, once the program's first
// window has set the keyboard up: its focus shows, Enter presses its buttons.
TEST_F(MainFormKeyboardTest, AnyOtherWindowBehavesTheSame) {
    QDialog other(form.get());
    auto* first = new QPushButton(QStringLiteral("First"), &other);
    auto* second = new QPushButton(QStringLiteral("Second"), &other);
    first->setAutoDefault(false);
    second->setGeometry(0, 40, 80, 25);
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    QCoreApplication::processEvents();
    first->setFocus(Qt::OtherFocusReason);
    const QImage focused = first->grab().toImage();
    second->setFocus(Qt::OtherFocusReason);
    EXPECT_NE(focused, first->grab().toImage());

    first->setFocus(Qt::OtherFocusReason);
    QSignalSpy clicked(first, &QPushButton::clicked);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    other.hide();
}

// The current item of the grid and of the project list is framed while its view
// has the focus, in a colour that stands out on the selected row it lies on.
TEST_F(MainFormKeyboardTest, TheFocusedItemIsFramed) {
    for (const char* name : {"GridSessions", "ProjectList"}) {
        SCOPED_TRACE(name);
        auto* view = Find<QAbstractItemView>(name);
        view->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Up);
        ASSERT_TRUE(view->selectionModel()->isSelected(view->currentIndex()));
        const QRect item = view->visualRect(view->currentIndex());
        ASSERT_TRUE(item.isValid());
        const QImage focused = view->viewport()->grab().toImage();
        Find<QWidget>("ButtonAddSession")->setFocus(Qt::TabFocusReason);
        const QImage unfocused = view->viewport()->grab().toImage();

        const QColor ink = view->palette().color(QPalette::HighlightedText);
        const qreal ratio = focused.devicePixelRatio();
        int framed = 0;
        for (int x = item.left(); x <= item.right(); ++x) {
            const QPoint top(qRound(x * ratio), qRound(item.top() * ratio));
            if (focused.pixelColor(top) == ink && unfocused.pixelColor(top) != ink) ++framed;
        }
        EXPECT_GE(framed, item.width() / 4);
    }
}

}  // namespace
}  // namespace vel::test
