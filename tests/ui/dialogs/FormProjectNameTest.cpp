/*
 * Drives the project name dialog through real key presses and clicks and checks what it returns,
 * shows and asks. The fixture answers the dialog's two questions, whether a name exists and why it
 * is refused, from plain containers and records each name asked about. A test fills those
 * containers, calls SetName, then runs its steps inside Show while the dialog is modal. Afterwards
 * it compares the modal result, the accepted name, the recorded questions and the message boxes
 * seen.
 */
#include "ui/VelFormProjectName.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>
#include <set>

#include "platform/Errors.h"
#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/ModalResult.h"

namespace vel {
namespace {

using test::RunModal;

class FormProjectNameTest : public testing::Test {
protected:
    // The steps run while ShowModal is blocking, so they have to end with the dialog closed, by
    // OK, Cancel, Esc or close(); the modal result comes back once it is.
    int Show(const std::function<void()>& steps) {
        return RunModal(
            dialog_, [this] { return dialog_.ShowModal(); }, steps);
    }

    std::set<std::string> existing_;
    std::vector<std::string> asked_;
    std::map<std::string, std::string> refusals_;  // name -> reason
    std::vector<std::string> refusalAsked_;
    bool lookupFails_ = false;
    // Both callbacks read the members declared above through this. Those are built before the
    // dialog and destroyed after it, so keep them in front of it. The containers are read at the
    // time of the question, which lets a test change the answers between showings.
    TFormProjectName dialog_{[this](const std::string& name) {
                                 // Recorded before the possible throw, so a lookup that fails
                                 // still counts as asked.
                                 asked_.push_back(name);
                                 if (lookupFails_) throw EFOpenError("/projects");
                                 return existing_.count(name) > 0;
                             },
                             [this](const std::string& name) {
                                 refusalAsked_.push_back(name);
                                 const auto found = refusals_.find(name);
                                 // An empty reason means the name is not refused; a name without
                                 // an entry therefore passes on to the existence check.
                                 return found == refusals_.end() ? std::string() : found->second;
                             }};
    test::BoxCloser boxes_;
};

class FormProjectNameAccepts : public FormProjectNameTest,
                               public testing::WithParamInterface<const char*> {};

TEST_P(FormProjectNameAccepts, TheNameAsTyped) {
    const QString name = QString::fromUtf8(GetParam());
    // "spaced" is taken while the case types "  spaced  ": if the dialog trimmed the blanks, that
    // case would end in a clash instead of OK.
    existing_ = {"Other", "spaced"};
    dialog_.SetName("");
    const int result = Show([&] {
        EXPECT_EQ(QApplication::focusWidget(), dialog_.EditName);
        test::KeyClicks(dialog_.EditName, name);
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_EQ(dialog_.ProjectName(), name.toStdString());
    // Exactly one question, with the same bytes as typed. The empty name is asked about like the
    // others.
    EXPECT_EQ(asked_, std::vector<std::string>{name.toStdString()});
    EXPECT_TRUE(boxes_.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, FormProjectNameAccepts,
                         testing::Values("Alpha", "  spaced  ", "", "Ünïcode ✓", "a/b"));

// Renaming Work to WORK: on Windows both spellings are the project's own file, which
// the existence check finds; that is no other project. Where letter case tells files
// apart, WORK is another project and taken.
TEST_F(FormProjectNameTest, ACaseOnlyRenameOfTheProjectItselfIsNoClash) {
    // Both spellings are listed since this lookup compares exactly. On Windows that stands for one
    // file found under either spelling, elsewhere for two separate projects.
    existing_ = {"Work", "WORK"};
    dialog_.SetName("Work");
    int result = Show([&] {
        dialog_.EditName->setText(QStringLiteral("WORK"));
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
        // Where the name is refused the dialog is still open after the click, and without this
        // close ShowModal would not return.
        if (dialog_.isVisible()) dialog_.close();
    });
#ifdef _WIN32
    EXPECT_EQ(result, kModalOK);
    EXPECT_EQ(dialog_.ProjectName(), "WORK");
    EXPECT_TRUE(boxes_.Boxes().empty());
#else
    EXPECT_NE(result, kModalOK);
    EXPECT_EQ(boxes_.TakeOnly().text, "Project 'WORK' already exists.");
#endif
    // The same name unchanged is its own name, taken on every system.
    dialog_.SetName("Work");
    result = Show([&] {
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
        if (dialog_.isVisible()) dialog_.close();
    });
    EXPECT_NE(result, kModalOK);
    EXPECT_EQ(boxes_.TakeOnly().text, "Project 'Work' already exists.");
}

TEST_F(FormProjectNameTest, AnExistingNameIsWarnedOfAndTheDialogStays) {
    existing_ = {"Alpha"};
    dialog_.SetName("Alpha");  // renaming a project to its own name
    const int result = Show([&] {
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
        // The box is taken inside the steps, since the dialog has to be looked at while it is
        // still open behind the warning.
        const test::SeenBox box = boxes_.TakeOnly();
        EXPECT_EQ(box.name, "WarningBox");
        EXPECT_EQ(box.title, "Warning");
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.text, "Project 'Alpha' already exists.");
        EXPECT_TRUE(dialog_.isVisible());
        // Nothing has been accepted yet, so the result is still empty although the edit holds
        // "Alpha".
        EXPECT_EQ(dialog_.ProjectName(), "");

        // With the old text selected, typing replaces it; otherwise "Beta" would be added to
        // "Alpha".
        dialog_.EditName->selectAll();
        QTest::keyClicks(dialog_.EditName, "Beta");
        QTest::keyClick(dialog_.EditName, Qt::Key_Return);  // the default button
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_EQ(dialog_.ProjectName(), "Beta");
}

// A project's name is its file's bytes, which need not be UTF-8. Left as given, the
// name reaches the lookup and the result byte for byte.
struct GivenNameCase {
    const char* name;
    std::string given;
    QString typed;  // after the given text; each character then taken back by Backspace
    bool exists;
};

void PrintTo(const GivenNameCase& c, std::ostream* out) {
    *out << c.name;
}

class FormProjectNameGiven : public FormProjectNameTest,
                             public testing::WithParamInterface<GivenNameCase> {};

// The edit shows decoded text, and "caf\xe9" is not valid UTF-8, so reading the name back from the
// edit would change it. The cases check that the given bytes come through instead, even when an
// "s" is typed and taken back, which leaves the shown text as it was.
TEST_P(FormProjectNameGiven, KeepsItsBytes) {
    const GivenNameCase& c = GetParam();
    if (c.exists) existing_ = {c.given};
    dialog_.SetName(c.given);
    const int result = Show([&] {
        // Puts the cursor at the end with nothing selected, so that the typed text is added to the
        // name and Backspace takes back just that.
        dialog_.EditName->end(false);
        test::KeyClicks(dialog_.EditName, c.typed);
        for (int i = 0; i < c.typed.size(); ++i)
            QTest::keyClick(dialog_.EditName, Qt::Key_Backspace);
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
        // An accepted name has already closed the dialog, so there is no box to look at and
        // nothing to close.
        if (!c.exists) return;
        const test::SeenBox box = boxes_.TakeOnly();
        EXPECT_EQ(box.name, "WarningBox");
        // The box can show only decoded text, so the expected name goes through the same decoding;
        // the bytes themselves are compared below in what the lookup was asked.
        EXPECT_EQ(box.text, QString::fromStdString("Project '" + c.given + "' already exists."));
        dialog_.close();
    });
    EXPECT_EQ(asked_, std::vector<std::string>{c.given});
    if (c.exists) {
        // The refused name leaves the dialog open until close(), which counts as Cancel, and no
        // name is handed out.
        EXPECT_EQ(result, kModalCancel);
        EXPECT_EQ(dialog_.ProjectName(), "");
    } else {
        EXPECT_EQ(result, kModalOK);
        EXPECT_EQ(dialog_.ProjectName(), c.given);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, FormProjectNameGiven,
    testing::Values(GivenNameCase{"Latin1RenamedToItself", "caf\xe9", "", true},
                    GivenNameCase{"Latin1Accepted", "caf\xe9", "", false},
                    GivenNameCase{"Latin1TypedAndTakenBack", "caf\xe9", "s", true},
                    GivenNameCase{"BrokenUtf8", std::string("a\xc3\x28\xff", 4), "", true},
                    GivenNameCase{"Utf8", "Caf\xc3\xa9", "", true}),
    [](const testing::TestParamInfo<GivenNameCase>& info) { return std::string(info.param.name); });

TEST_F(FormProjectNameTest, AnEditedNameIsTheTextAsShown) {
    dialog_.SetName("caf\xe9");
    const int result = Show([&] {
        dialog_.EditName->end(false);
        QTest::keyClicks(dialog_.EditName, "2");
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, kModalOK);
    // The lone byte E9 is shown as the replacement character U+FFFD, which is EF BF BD in UTF-8,
    // and once the text is edited that is what comes back. The literal is split because "\xbd2"
    // would be read as one longer hex escape.
    EXPECT_EQ(dialog_.ProjectName(),
              "caf\xef\xbf\xbd"
              "2");
}

TEST_F(FormProjectNameTest, AFailingLookupShowsTheErrorBoxAndTheDialogStays) {
    // Makes the lookup throw from inside the dialog's OK handling. The failure has to end in a box
    // there, since an exception must not pass through Qt's event loop.
    lookupFails_ = true;
    dialog_.SetName("Alpha");
    const int result = Show([&] {
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
        const test::SeenBox box = boxes_.TakeOnly();
        EXPECT_EQ(box.name, "ErrorBox");
        EXPECT_EQ(box.text, "Cannot open file /projects.");
        EXPECT_TRUE(dialog_.isVisible());
        dialog_.close();
    });
    EXPECT_EQ(result, kModalCancel);
    EXPECT_EQ(dialog_.ProjectName(), "");
}

TEST_F(FormProjectNameTest, EscAndTheCloseBoxCancel) {
    dialog_.SetName("First");
    // An accepted first showing sets up the rest: it leaves a result and a name that the cancelled
    // showings could wrongly repeat. ASSERT is used because the later checks mean nothing without
    // it.
    ASSERT_EQ(Show([&] { QTest::keyClick(dialog_.EditName, Qt::Key_Return); }), kModalOK);

    // The next showings start without the earlier result, and keep the earlier name.
    dialog_.SetName("Second");
    int result = Show([&] {
        QTest::keyClicks(dialog_.EditName, "typed");
        QTest::keyClick(dialog_.EditName, Qt::Key_Escape);
    });
    EXPECT_EQ(result, kModalCancel);
    EXPECT_FALSE(dialog_.isVisible());

    result = Show([&] { dialog_.close(); });
    EXPECT_EQ(result, kModalCancel);
    EXPECT_EQ(dialog_.ProjectName(), "First");
    // Neither cancelled showing reached the lookup, although "Second" and the typed text were in
    // the edit.
    EXPECT_EQ(asked_, std::vector<std::string>{"First"});
}

// The folder's refusal comes while the dialog is open: the reason shows, the typed
// text stays to be mended, and nothing is asked about a name that cannot be.
TEST_F(FormProjectNameTest, ANameTheFolderCannotHoldIsRefusedAndTheTextKept) {
    refusals_ = {{"a/b", "A project name cannot contain \"/\"."}};
    dialog_.SetName("");
    const int result = Show([&] {
        QTest::keyClicks(dialog_.EditName, "a/b");
        QTest::keyClick(dialog_.EditName, Qt::Key_Return);
        const test::SeenBox box = boxes_.TakeOnly();
        EXPECT_EQ(box.name, "WarningBox");
        EXPECT_EQ(box.text, "A project name cannot contain \"/\".");
        EXPECT_TRUE(dialog_.isVisible());
        EXPECT_EQ(dialog_.EditName->text(), "a/b");
        EXPECT_EQ(dialog_.ProjectName(), "");
        // The refusal is asked for first, and a refused name does not get as far as the existence
        // check.
        EXPECT_TRUE(asked_.empty());

        // From the end of "a/b" one step left puts the cursor before "b", and Backspace then
        // removes the "/", leaving "ab".
        dialog_.EditName->end(false);
        QTest::keyClick(dialog_.EditName, Qt::Key_Left);
        QTest::keyClick(dialog_.EditName, Qt::Key_Backspace);
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_EQ(dialog_.ProjectName(), "ab");
    // Each press of OK asks about refusal again with the text as it then stands; only the mended
    // name goes on to the lookup.
    EXPECT_EQ(refusalAsked_, (std::vector<std::string>{"a/b", "ab"}));
    EXPECT_EQ(asked_, std::vector<std::string>{"ab"});
}

}  // namespace
}  // namespace vel
