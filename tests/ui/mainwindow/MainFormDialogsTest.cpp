// The window with the program's own dialogs, handed over as the program start does.
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>

#include "tests/ui/mainwindow/MainFormFixture.h"
#include "ui/VelFormAbout.h"
#include "ui/VelFormProjectName.h"
#include "ui/VelFormSession.h"
#include "ui/VelSettings.h"

namespace vel::test {
namespace {

// Runs the main form with the real name, session, about and settings dialogs in place of the
// scripted ones and checks what reaches the disk and the list. Each test queues a function that
// works the dialog's widgets once it is up, then clicks the button or triggers the action that
// opens it. The dialogs call back into the form for name checks and saving, while the form holds
// references to the dialogs, so the two have to be built and taken down in a fixed order.
class MainFormDialogsTest : public MainFormTest {
protected:
    // The form comes first, because the name and settings dialogs are built with callbacks into it
    // and with its Settings. SetDialogs then replaces the scripted dialogs that Create installed.
    void SetUp() override {
        WriteProject("Alpha", {{kNow - 1, kOneHour}});
        WriteSettings(QuietSettings("Alpha"));
        CreateShown();
        projectName_ = std::make_unique<TFormProjectName>(
            [this](const std::string& name) { return form->ProjectExists(name); },
            [this](const std::string& name) { return form->ProjectNameRefusal(name); });
        session_ = std::make_unique<TFormSession>(clock, DefaultFormatSettings());
        about_ = std::make_unique<TFormAbout>();
        settings_ =
            std::make_unique<TFormSettings>(form->Settings(), [this] { form->SaveSettings(); });
        form->SetDialogs(*projectName_, *session_, *about_, *settings_);
    }
    // Members of this class are destroyed before the base fixture's destructor resets the form.
    // Resetting it here lets it go while the dialogs it refers to still exist.
    void TearDown() override { form.reset(); }

    void Trigger(const char* action) const {
        form->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }

    std::unique_ptr<TFormProjectName> projectName_;
    std::unique_ptr<TFormSession> session_;
    std::unique_ptr<TFormAbout> about_;
    std::unique_ptr<TFormSettings> settings_;
};

TEST_F(MainFormDialogsTest, NewProjectTakesTheTypedNameAndRefusesAnExistingOne) {
    boxes.Then([](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("EditName"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), "");
        edit->setText(QStringLiteral("Alpha"));
        dialog->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        // The warning about Alpha comes up next; the dialog stays for another name.
        edit->setText(QStringLiteral("Gamma"));
        dialog->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
    });
    Click("ButtonNewProject");
    // One dialog and one warning: the second name was typed into the same dialog, not into one
    // opened again.
    EXPECT_EQ(boxes.Names(),
              (std::vector<std::string>{projectName_->objectName().toStdString(), "WarningBox"}));
    EXPECT_TRUE(dir.Exists("Gamma.velp"));
    // Creating a project adds its file but does not switch to it.
    EXPECT_EQ(form->List().CurrentProject(), "Alpha");
}

// Names the folder cannot hold are refused by the open dialog, with storage's reason,
// and the typed text stays; no "Cannot create file" comes after the dialog has gone.
struct RefusedNameCase {
    // Becomes part of the test's name, so it may not hold blanks or punctuation.
    const char* label;
    std::string typed;
    std::string reason;
};

void PrintTo(const RefusedNameCase& c, std::ostream* out) {
    *out << c.label;
}

class MainFormRefusedName : public MainFormDialogsTest,
                            public testing::WithParamInterface<RefusedNameCase> {};

TEST_P(MainFormRefusedName, IsRefusedWhileTheNameDialogIsOpen) {
    const RefusedNameCase& c = GetParam();
    QString keptText;
    bool stayedOpen = false;
    boxes.Then([&](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("EditName"));
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(c.typed));
        dialog->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
        // Text and visibility are noted between the two clicks, because the accepted name
        // afterwards changes the one and closes the other.
        keptText = edit->text();
        stayedOpen = dialog->isVisible();
        // An acceptable name lets the dialog finish and shows that a refusal does not block the
        // next try.
        edit->setText(QStringLiteral("Mended"));
        dialog->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
    });
    Click("ButtonNewProject");
    EXPECT_EQ(boxes.Names(),
              (std::vector<std::string>{projectName_->objectName().toStdString(), "WarningBox"}));
    ASSERT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(boxes.Seen()[1].Text, c.reason);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(keptText.toStdString(), c.typed);
    EXPECT_TRUE(dir.Exists("Mended.velp"));
}

// The limit counts bytes: 251 times n is one too many. The last row ends in the two UTF-8 bytes of
// a no-break space, which counts as a blank like the ordinary one.
INSTANTIATE_TEST_SUITE_P(
    Names, MainFormRefusedName,
    testing::Values(
        RefusedNameCase{"Slash", "a/b", "A project name cannot contain \"/\"."},
        RefusedNameCase{"TooLong", std::string(251, 'n'),
                        "A project name has 251 bytes, more than the 250 a name can "
                        "have."},
        RefusedNameCase{"Empty", "", "A project name cannot be empty."},
        RefusedNameCase{"LeadingBlank", " b", "A project name cannot begin or end with a blank."},
        RefusedNameCase{"TrailingBlank", "b ", "A project name cannot begin or end with a blank."},
        RefusedNameCase{"OnlyBlanks", "   ", "A project name cannot begin or end with a blank."},
        RefusedNameCase{"NoBreakSpace", "b\xC2\xA0",
                        "A project name cannot begin or end with a blank."}),
    [](const testing::TestParamInfo<RefusedNameCase>& info) {
        return std::string(info.param.label);
    });

// A project already on disk under a name New refuses still opens, and Rename takes
// it to a good name; its own name, or another blank-edged one, is refused as New does.
TEST_F(MainFormDialogsTest, ABlankEdgedProjectOpensAndRenamesToAGoodName) {
    // Written straight to the folder, past the check on names that the dialog would make.
    WriteProject(" Beta ", {{kNow - 2, 2 * kOneHour}});
    // The form listed the folder when it was built, so it has to read it again to show this file.
    form->FillProjectList();
    ClickProject(" Beta ");
    ASSERT_EQ(form->List().CurrentProject(), " Beta ");
    ASSERT_EQ(form->List().SessionCount(), 1);
    // Filled once per opening of the dialog; the single entry expected below shows that all three
    // tries took place in one dialog.
    std::vector<QString> shownWith;
    boxes.Then([&](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("EditName"));
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("ButtonOK"));
        shownWith.push_back(edit->text());
        ok->click();  // unchanged
        edit->setText(QStringLiteral("Beta "));
        ok->click();
        edit->setText(QStringLiteral("Beta"));
        ok->click();
    });
    Click("ButtonRenameProject");
    EXPECT_EQ(shownWith, std::vector<QString>{QStringLiteral(" Beta ")});
    // The dialog itself and two warnings, for the unchanged name and for the one with a blank at
    // its end; the third name passes.
    ASSERT_EQ(boxes.Seen().size(), 3u);
    EXPECT_EQ(boxes.Seen()[1].Text, "A project name cannot begin or end with a blank.");
    EXPECT_EQ(boxes.Seen()[2].Text, "A project name cannot begin or end with a blank.");
    // The old file is gone and its session is found under the new name, so the rename moved the
    // content and left no copy.
    EXPECT_FALSE(dir.Exists(" Beta .velp"));
    EXPECT_EQ(ReadProject("Beta").size(), 1u);
    EXPECT_EQ(form->List().CurrentProject(), "Beta");
    EXPECT_EQ(form->List().SessionCount(), 1);
}

TEST_F(MainFormDialogsTest, AddTakesTheSessionDialogsBeginAndLength) {
    Click("ButtonMoreLess");
    clock.AdvanceSeconds(30);
    boxes.Then([](QWidget* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
    });
    Click("ButtonAddSession");
    const std::vector<TSession> stored = ReadProject("Alpha");
    ASSERT_EQ(stored.size(), 2u);
    // The dialog shares the test clock, which was moved 30 s past kNow. Accepting its values
    // untouched stores that begin with a length of 0.
    EXPECT_NEAR((stored[1].SessionBegin - kNow) * 86400, 30, 1e-3);
    EXPECT_EQ(stored[1].SessionLength, 0);
}

TEST_F(MainFormDialogsTest, SettingsOkSavesAtOnceAndAboutCloses) {
    boxes.Then([](QWidget* dialog) {
        dialog->findChild<QCheckBox*>(QStringLiteral("CBRunOnStartup"))->setChecked(true);
        dialog->findChild<QPushButton*>(QStringLiteral("ButtonOK"))->click();
    });
    Trigger("MainMenuSettings");
    EXPECT_EQ(form->Settings().RunOnStartup, 1);
    // OK also takes effect on the autostart entries at once, not just on the stored record.
    EXPECT_EQ(autostart.Entries.count("Veltrum"), 1u);
    TSettings stored;
    // Read while the form is still open, so the record comes from the dialog's OK and not from the
    // save at closing.
    const std::string bytes = dir.Read("settings");
    ASSERT_EQ(bytes.size(), sizeof stored);
    std::memcpy(&stored, bytes.data(), sizeof stored);
    EXPECT_EQ(stored.RunOnStartup, 1);

    Trigger("MainMenuAbout");
    EXPECT_EQ(boxes.Seen().size(), 2u);
    EXPECT_FALSE(about_->isVisible());
}

}  // namespace
}  // namespace vel::test
