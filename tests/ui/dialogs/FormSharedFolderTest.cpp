/*
 * Runs the shared folder dialog against real temporary folders, with a mirrored file system, an
 * options store and a fake clock behind it. Choices made in the dialog pass to the presence
 * object, which changes the options, saves them through a callback and starts or ends the copy.
 * The copy goes on by itself, so a test waits for it to be idle before it reads the shared folder.
 * Some tests set the options directly and call Apply instead of using the dialog.
 */
#include "ui/VelFormSharedFolder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "storage/Options.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"
#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/ModalResult.h"

namespace vel {
namespace {

using namespace std::chrono_literals;

class FormSharedFolderTest : public testing::Test {
protected:
    int Show(const std::function<void()>& steps) {
        return test::RunModal(
            dialog_, [this] { return dialog_.ShowModal(); }, steps);
    }

    // The members below refer to one another: the presence uses the files, clock and options, and
    // the dialog uses the presence. They are built in this order and destroyed in reverse, so
    // moving one above what it uses would leave a reference to an object that is not there yet.
    test::TempDir local_, shared_;
    test::FakeClock clock_;
    MirroredFileSystem files_{DefaultFileSystem(), local_.Path()};
    OptionsStore store_{DefaultFileSystem(), local_.Path()};
    TOptions options_;
    int saves_ = 0;
    SharedFolderPresence presence_{files_,
                                   DefaultFileSystem(),
                                   clock_,
                                   options_,
                                   [this] {
                                       // Counting the saves lets a test show that cancelling wrote
                                       // nothing, while the store puts the options on disk so that
                                       // they can be read back.
                                       ++saves_;
                                       store_.WriteOptions(options_);
                                   },
                                   "1.0"};
    TFormSharedFolder dialog_{presence_};
    test::BoxCloser boxes_;
};

TEST_F(FormSharedFolderTest, OffAtFirstAndCancelWritesNothing) {
    EXPECT_EQ(Show([this] {
                  EXPECT_FALSE(dialog_.CBKeepCopy->isChecked());
                  EXPECT_FALSE(dialog_.EditFolder->isEnabled());
                  EXPECT_EQ(dialog_.LabelStatus->text(), "Shared folder: off");
                  QTest::mouseClick(dialog_.ButtonCancel, Qt::LeftButton);
              }),
              kModalCancel);
    EXPECT_EQ(saves_, 0);
    EXPECT_FALSE(presence_.Active());
}

TEST_F(FormSharedFolderTest, ChoosingAFolderMakesAnIdentityAndCopiesTheProjects) {
    local_.Write("Acme.velp", std::string(16, 'a'));
    // Stands in for the folder picker, so that no system dialog opens and the choice is the
    // temporary folder.
    dialog_.ChooseFolder = [this](const QString&) {
        return QString::fromStdString(shared_.Path());
    };
    EXPECT_EQ(Show([this] {
                  // The click goes near the left edge, where the box itself is drawn. The middle
                  // of a wide check box can lie beyond its label, and a click there does not
                  // toggle it.
                  QTest::mouseClick(dialog_.CBKeepCopy, Qt::LeftButton, {},
                                    QPoint(6, dialog_.CBKeepCopy->height() / 2));
                  QTest::mouseClick(dialog_.ButtonChoose, Qt::LeftButton);
                  dialog_.EditName->setText("office");
                  QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
              }),
              kModalOK);
    EXPECT_TRUE(boxes_.Boxes().empty());
    ASSERT_TRUE(IsMachineId(options_.MachineId)) << options_.MachineId;
    EXPECT_EQ(options_.MachineLabel, "office");
    // What was saved equals what is in memory, so the save came after the identity and the label
    // had been filled in.
    EXPECT_EQ(store_.ReadOptions(), options_);
    ASSERT_TRUE(presence_.Active());
    // Copy() can be used only while the presence is active, hence the ASSERT before it; the file
    // is read after the copy has gone idle, with ten seconds as the limit.
    ASSERT_TRUE(files_.Copy()->WaitIdle(10s));
    // The projects lie in a subfolder named after the machine id, which keeps the copies of
    // several machines in one shared folder apart.
    EXPECT_EQ(shared_.Read(options_.MachineId + "/Acme.velp"), std::string(16, 'a'));
    EXPECT_EQ(presence_.StatusText(), "Shared folder: up to date");

    // Turned off: the copy ends, the identity stays for a later turn on.
    const std::string id = options_.MachineId;
    EXPECT_EQ(Show([this] {
                  EXPECT_TRUE(dialog_.CBKeepCopy->isChecked());
                  // While the copy is on, the status text also names the identity, and so the
                  // subfolder to look for.
                  EXPECT_NE(dialog_.LabelStatus->text().indexOf(
                                QString::fromStdString(options_.MachineId)),
                            -1);
                  QTest::mouseClick(dialog_.CBKeepCopy, Qt::LeftButton, {},
                                    QPoint(6, dialog_.CBKeepCopy->height() / 2));
                  QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
              }),
              kModalOK);
    EXPECT_FALSE(presence_.Active());
    // An empty folder name is how the options say that the copy is off; the machine id is kept
    // beside it.
    EXPECT_EQ(options_.SharedFolder, "");
    EXPECT_EQ(options_.MachineId, id);
}

TEST_F(FormSharedFolderTest, AFolderThatIsNotThereIsRefusedAndTheDialogStaysOpen) {
    EXPECT_EQ(Show([this] {
                  QTest::mouseClick(dialog_.CBKeepCopy, Qt::LeftButton, {},
                                    QPoint(6, dialog_.CBKeepCopy->height() / 2));
                  // The temporary path already ends in a separator, so "gone" names a folder
                  // inside it that was not created.
                  dialog_.EditFolder->setText(QString::fromStdString(shared_.Path() + "gone"));
                  QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
                  const test::SeenBox box = boxes_.TakeOnly();
                  EXPECT_NE(box.text.indexOf("gone"), -1) << box.text.toStdString();
                  EXPECT_TRUE(dialog_.isVisible());
                  // The refused path stays in the edit so that it can be corrected; Cancel is what
                  // ends this showing.
                  EXPECT_EQ(dialog_.EditFolder->text().toStdString(), shared_.Path() + "gone");
                  QTest::mouseClick(dialog_.ButtonCancel, Qt::LeftButton);
              }),
              kModalCancel);
    // Ticking the box and pressing OK on a bad folder changed nothing that was saved, and the copy
    // was not started.
    EXPECT_EQ(saves_, 0);
    EXPECT_FALSE(presence_.Active());
}

TEST_F(FormSharedFolderTest, AFolderMovedAwayWithoutASaveShowsAtOnceAndItsReturnWhileOpen) {
    const std::string drive = shared_.Path() + "drive";
    std::filesystem::create_directory(drive);
    local_.Write("Acme.velp", std::string(16, 'a'));
    options_.SharedFolder = drive;
    options_.MachineId = "0123456789abcdef";
    // The options were set by hand, so Apply is needed to make the presence act on them.
    presence_.Apply();
    ASSERT_TRUE(files_.Copy()->WaitIdle(10s));
    EXPECT_EQ(presence_.StatusText(), "Shared folder: up to date");

    // The time is counted in days, so the fraction .5 is noon and three minutes more give the
    // 12:03 expected in the status.
    clock_.Set(46000.5 + 3 * kOneMinute);  // 12:03
    // Renaming takes the folder away without any project being saved, so no failed write can
    // reveal it; the dialog's own look has to notice.
    std::filesystem::rename(drive, shared_.Path() + "moved");
    // A short interval makes the timer look again soon enough for the waits below.
    dialog_.TimerLook->setInterval(20);
    // The status can have further lines, so only the first is compared.
    const auto firstLine = [this] { return dialog_.LabelStatus->text().section('\n', 0, 0); };
    EXPECT_EQ(Show([&] {
                  ASSERT_SOON_EQ(firstLine().toStdString(),
                                 "Shared folder: not reachable since 12:03");
                  // The folder comes back empty, as a new directory under the old name, and is
                  // picked up while the dialog is still open.
                  std::filesystem::create_directory(drive);
                  ASSERT_SOON_EQ(firstLine().toStdString(), "Shared folder: up to date");
                  QTest::mouseClick(dialog_.ButtonCancel, Qt::LeftButton);
              }),
              kModalCancel);
    // The timer stops with the dialog; left running, it would go on looking at the folder for a
    // dialog nobody sees.
    EXPECT_FALSE(dialog_.TimerLook->isActive());
    // The new directory held nothing, so this file proves that the projects were copied again
    // after the return.
    EXPECT_EQ(shared_.Read("drive/0123456789abcdef/Acme.velp"), std::string(16, 'a'));
}

TEST_F(FormSharedFolderTest, ANewIdentityMovesTheCopyToAFolderOfItsOwn) {
    local_.Write("Acme.velp", std::string(16, 'a'));
    options_.SharedFolder = shared_.Path();
    options_.MachineId = "0123456789abcdef";
    std::filesystem::create_directory(shared_.File("0123456789abcdef"));
    // A conflict copy already lying in this machine's own subfolder is the sign that a second
    // machine writes under the same id; it has to be there before Apply.
    shared_.Write("0123456789abcdef/Acme.sync-conflict-20261231-120000-ABCDEFG.velp", "x");
    int conflicts = 0;
    QObject::connect(&presence_, &SharedFolderPresence::identityConflict, [&] { ++conflicts; });
    presence_.Apply();
    ASSERT_TRUE(files_.Copy()->WaitIdle(10s));
    // The signal may come after the copy is idle, so it is waited for rather than checked once.
    ASSERT_SOON_EQ(conflicts, 1);

    presence_.TakeNewIdentity();
    EXPECT_NE(options_.MachineId, "0123456789abcdef");
    EXPECT_TRUE(IsMachineId(options_.MachineId));
    // The new identity starts a copy of its own, which has to finish before the new subfolder is
    // read.
    ASSERT_TRUE(files_.Copy()->WaitIdle(10s));
    EXPECT_EQ(shared_.Read(options_.MachineId + "/Acme.velp"), std::string(16, 'a'));
    // The old folder and its conflict copy are left as they were.
    EXPECT_EQ(shared_.Read("0123456789abcdef/Acme.sync-conflict-20261231-120000-ABCDEFG.velp"),
              "x");
    // Runs the event loop a little longer, so that a second signal still on its way would arrive
    // and be counted.
    QTest::qWait(50);
    EXPECT_EQ(conflicts, 1);
}

}  // namespace
}  // namespace vel
