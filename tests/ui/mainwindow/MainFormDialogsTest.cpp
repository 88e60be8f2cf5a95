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

class MainFormDialogsTest : public MainFormTest {
protected:
    void SetUp() override {
        WriteProject("Alpha", {{kNow - 1, kOneHour}});
        WriteSettings(QuietSettings("Alpha"));
        CreateShown();
        projectName_ = std::make_unique<TFormProjectName>(
            [this](const std::string& name) { return form->ProjectExists(name); });
        session_ = std::make_unique<TFormSession>(clock, DefaultFormatSettings());
        about_ = std::make_unique<TFormAbout>();
        settings_ =
            std::make_unique<TFormSettings>(form->Settings(), [this] { form->SaveSettings(); });
        form->SetDialogs(*projectName_, *session_, *about_, *settings_);
    }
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
    EXPECT_EQ(boxes.Names(),
              (std::vector<std::string>{projectName_->objectName().toStdString(), "WarningBox"}));
    EXPECT_TRUE(dir.Exists("Gamma.velp"));
    EXPECT_EQ(form->SessionList().CurrentProject(), "Alpha");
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
    EXPECT_EQ(autostart.Entries.count("Veltrum"), 1u);
    TSettings stored;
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
