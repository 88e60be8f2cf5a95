// Every dialog's caption, client size, window buttons, controls and tab order, and
// the keys every dialog answers alike: Esc cancels, Enter presses a focused button.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "storage/Settings.h"
#include "tests/support/FakeClock.h"
#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/ModalResult.h"
#include "ui/VelFormAbout.h"
#include "ui/VelFormProjectName.h"
#include "ui/VelFormSession.h"
#include "ui/VelSettings.h"
#include "ui/WindowStyle.h"

namespace vel {
namespace {

struct Control {
    const char* name;
    QRect place;
    const char* caption;  // nullptr: the control has none
};

// What one dialog must look like. The form name serves three ends: it picks the class in Make, is
// the expected objectName, and names the test instance.
struct Layout {
    const char* form;
    const char* caption;
    QSize client;
    std::vector<Control> controls;
    std::vector<const char*> tabOrder;  // from the first focus, Tab after Tab, round to it again
};

// gtest finds this by argument-dependent lookup and prints the form's name in failures instead of
// the struct's raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.form;
}

class DialogLayoutTest : public testing::TestWithParam<Layout> {
protected:
    // The fixture owns the dialog; the pointer returned is good until the next Make or the end of
    // the test. A name that matches no branch gives the about box, which MatchesTheLayout then
    // catches by its objectName.
    QDialog* Make(const std::string& form) {
        if (form == "FormProjectName") {
            dialog_ = std::make_unique<TFormProjectName>(
                [](const std::string&) { return false; },
                [](const std::string&) { return std::string(); });
        } else if (form == "FormSession") {
            dialog_ = std::make_unique<TFormSession>(clock_, DefaultFormatSettings());
        } else if (form == "FormSettings") {
            auto settings = std::make_unique<TFormSettings>(settings_, [] {});
            // As the program makes it: the shared folder window is there to open.
            settings->SetSharedFolderWindow([] {});
            dialog_ = std::move(settings);
        } else {
            dialog_ = std::make_unique<TFormAbout>();
        }
        return dialog_.get();
    }

    // Declared before dialog_ and so destroyed after it: a dialog that refers to the clock or the
    // settings does not outlive them.
    test::FakeClock clock_;
    TSettings settings_;
    std::unique_ptr<QDialog> dialog_;
};

TEST_P(DialogLayoutTest, MatchesTheLayout) {
    const Layout& layout = GetParam();
    QDialog* dialog = Make(layout.form);
    EXPECT_EQ(dialog->objectName(), layout.form);
    EXPECT_EQ(dialog->windowTitle(), layout.caption);
    // Minimum and maximum are both the client size, which means the user cannot resize the dialog.
    EXPECT_EQ(dialog->minimumSize(), layout.client);
    EXPECT_EQ(dialog->maximumSize(), layout.client);
    EXPECT_EQ(dialog->font(), FormFont());

    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);

    for (const Control& control : layout.controls) {
        SCOPED_TRACE(control.name);
        auto* widget = dialog->findChild<QWidget*>(control.name);
        // Ends the whole test, not just this control, because the lines below use the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), control.place);
        if (!control.caption) continue;
        // QLabel and QAbstractButton share no base with text(), so each is tried in turn; the
        // second covers check boxes as well as push buttons. The texts are compared with their "&"
        // mnemonics.
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            EXPECT_EQ(label->text(), control.caption);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text(), control.caption);
        }
    }
    auto* ok = dialog->findChild<QPushButton*>("ButtonOK");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
}

TEST_P(DialogLayoutTest, TabGoesInItsOrder) {
    const Layout& layout = GetParam();
    QDialog* dialog = Make(layout.form);
    test::ShowActive(*dialog);
    // The focus is set by hand, so this test covers only the order; which control a dialog opens
    // on is checked by TheFirstFocusIsShown.
    dialog->findChild<QWidget*>(layout.tabOrder.front())->setFocus(Qt::OtherFocusReason);
    // Each name is checked before Tab is pressed, and the last name repeats the first, which
    // proves the ring closes. For EditName, ButtonOK, EditName two Tabs are checked; the third
    // only leaves the last control.
    for (const char* expected : layout.tabOrder) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), expected);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    dialog->hide();
}

// Shows the dialog modally as the main window does and runs steps inside it.
int ShowWith(QDialog* dialog, const std::function<void()>& steps) {
    return test::RunModal(
        *dialog,
        [dialog] {
            // The session dialog is opened by its own call; the others go through ShowModal. The
            // static_cast is not checked at run time, so a dialog added to the list must derive
            // from ModalForm or get a branch here.
            if (auto* session = dynamic_cast<TFormSession*>(dialog)) return session->ShowForNew();
            return static_cast<ModalForm*>(dialog)->ShowModal();
        },
        steps);
}

// From whichever control has the focus, Esc closes the dialog as its close box does.
TEST_P(DialogLayoutTest, EscOnEveryControlCancels) {
    const Layout& layout = GetParam();
    QDialog* dialog = Make(layout.form);
    // One dialog object is shown again for each name, so it must open properly after having been
    // cancelled. The first control gets two turns, since the list ends on it.
    for (const char* name : layout.tabOrder) {
        SCOPED_TRACE(name);
        QWidget* control = dialog->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr);
        const int result = ShowWith(dialog, [&] {
            control->setFocus(Qt::TabFocusReason);
            // A failure here returns from the steps only; RunModal then closes the dialog, and the
            // loop goes on to the next control.
            ASSERT_EQ(QApplication::focusWidget(), control);
            QTest::keyClick(control, Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible());
        });
        EXPECT_EQ(result, kModalCancel);
    }
}

// Enter on a focused button presses that button, whichever is the default.
TEST_P(DialogLayoutTest, EnterPressesTheFocusedButton) {
    const Layout& layout = GetParam();
    QDialog* dialog = Make(layout.form);
    // Taken from the dialog itself, not from the layout, so a push button missing from the table
    // is tested too.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        SCOPED_TRACE(button->objectName().toStdString());
        int clicks = 0;
        const auto counted = QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        ShowWith(dialog, [&] {
            button->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), button);
            QTest::keyClick(button, Qt::Key_Return);
            // RunModal counts a dialog still open after the steps as a failure, so one that the
            // button did not close is closed here.
            if (dialog->isVisible()) dialog->close();
        });
        // The dialog and its button outlive this round, while the connected lambda refers to the
        // local clicks; left connected, it would write to a dead variable in the next round.
        QObject::disconnect(counted);
        // Zero would mean that Enter went elsewhere, such as to the default button; two, that the
        // key was handled twice.
        EXPECT_EQ(clicks, 1);
    }
}

// The control a dialog opens with shows that it has the focus, before any Tab:
// the session dialog opens on OK, which Enter then presses.
TEST_P(DialogLayoutTest, TheFirstFocusIsShown) {
    const Layout& layout = GetParam();
    QDialog* dialog = Make(layout.form);
    QWidget* first = dialog->findChild<QWidget*>(layout.tabOrder.front());
    QWidget* second = dialog->findChild<QWidget*>(layout.tabOrder.at(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ShowWith(dialog, [&] {
        // Nothing has set the focus yet, so this checks the dialog's own choice against the first
        // name in tabOrder.
        ASSERT_EQ(QApplication::focusWidget(), first);
        // The same control is drawn with the focus and, once the second control has taken it,
        // without. Equal images would mean the user cannot see where the focus is.
        const QImage focused = first->grab().toImage();
        second->setFocus(Qt::OtherFocusReason);
        const QImage unfocused = first->grab().toImage();
        EXPECT_NE(focused, unfocused);
        dialog->close();
    });
}

// Runs the five tests above once for each of the four dialogs. A place is x, y, width, height:
// {240, 48, 75, 25} in a client of 321 by 77 ends 6 pixels from the right edge and 4 from the
// bottom. The lambda makes the form name the test's suffix, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogLayoutTest,
    testing::Values(
        Layout{"FormProjectName",
               "Project name",
               {321, 77},
               {{"LabelName", {4, 4, 313, 13}, "Project name"},
                {"EditName", {4, 20, 313, 21}, nullptr},
                {"ButtonOK", {240, 48, 75, 25}, "&OK"}},
               {"EditName", "ButtonOK", "EditName"}},
        Layout{"FormSession",
               "Session",
               {321, 77},
               {{"LabelBegin", {4, 4, 153, 13}, "Session begin"},
                {"LabelLength", {164, 4, 153, 13}, "Session length"},
                {"EditBegin", {4, 20, 153, 21}, nullptr},
                {"EditLength", {164, 20, 147, 21}, nullptr},
                {"ButtonOK", {240, 48, 75, 25}, "&OK"}},
               {"ButtonOK", "EditBegin", "EditLength", "ButtonOK"}},
        Layout{"FormSettings",
               "Settings",
               {270, 125},
               {{"CBPromptOnExit", {8, 8, 257, 17}, "&Prompt on exit"},
                {"CBRunOnStartup", {8, 28, 257, 17}, "&Run on startup"},
                {"CBAskWhenAway", {8, 48, 257, 17}, "&Ask when I was away for more than"},
                {"EditAwayMinutes", {26, 68, 57, 21}, nullptr},
                {"LabelAwayMinutes", {88, 72, 100, 13}, "minutes"},
                {"ButtonOK", {192, 96, 75, 25}, "&OK"},
                {"ButtonCancel", {112, 96, 75, 25}, "&Cancel"},
                {"ButtonSharedFolder", {8, 96, 97, 25}, "S&hared folder..."}},
               {"CBPromptOnExit", "CBRunOnStartup", "CBAskWhenAway", "EditAwayMinutes", "ButtonOK",
                "ButtonCancel", "ButtonSharedFolder", "CBPromptOnExit"}},
        Layout{"FormAbout",
               "About...",
               {273, 141},
               {{"MemoAbout", {4, 8, 265, 101}, nullptr}, {"ButtonOK", {192, 112, 75, 25}, "&OK"}},
               {"ButtonOK", "MemoAbout", "ButtonOK"}}),
    [](const testing::TestParamInfo<Layout>& info) { return std::string(info.param.form); });

}  // namespace
}  // namespace vel
