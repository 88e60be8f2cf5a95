/*
 * Opens the about box in its modal loop and checks its text, its look, how it closes and which
 * windows it blocks. Show hands each test's steps to RunModal, which runs them while ShowModal()
 * waits and returns the modal result. A test may show the same dialog_ twice, which is how it
 * checks that nothing changes between showings. The steps must end by closing the box, or RunModal
 * reports a failure.
 */
#include "ui/VelFormAbout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/ModalResult.h"

namespace vel {
namespace {

class FormAboutTest : public testing::Test {
protected:
    int Show(const std::function<void()>& steps) {
        return test::RunModal(
            dialog_, [this] { return dialog_.ShowModal(); }, steps);
    }

    TFormAbout dialog_;
    // Closes any message box that opens during a test, so that an unexpected one cannot block the
    // steps.
    test::BoxCloser boxes_;
};

TEST_F(FormAboutTest, ShowsTheSameTextEveryTime) {
    QString first;
    const int result = Show([&] {
        // Kept outside the lambda, so that the second showing can be compared with the first.
        first = dialog_.MemoAbout->toPlainText();
        EXPECT_EQ(QApplication::focusWidget(), dialog_.ButtonOK);
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_EQ(first.size(), 108);
    EXPECT_TRUE(first.startsWith("Veltrum")) << first.toStdString();
    for (QChar ch : first)
        EXPECT_TRUE(ch.isPrint() || ch == QLatin1Char(0x0a)) << int(ch.unicode());

    Show([&] {
        EXPECT_EQ(dialog_.MemoAbout->toPlainText(), first);
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Return);
    });
}

TEST_F(FormAboutTest, TheMemoIsAReadOnlyCentredPanel) {
    Show([&] {
        QTextEdit* memo = dialog_.MemoAbout;
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(memo->lineWrapMode(), QTextEdit::WidgetWidth);
        // Alignment belongs to each paragraph, not to the memo, so every block is checked; the
        // mask leaves out the vertical alignment bits.
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
            EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }
        EXPECT_EQ(memo->palette().color(QPalette::Base), dialog_.palette().color(QPalette::Button));

        // Typing changes nothing.
        const QString text = memo->toPlainText();
        memo->setFocus();
        QTest::keyClicks(memo, "xyz");
        EXPECT_EQ(memo->toPlainText(), text);
        QTest::keyClick(memo, Qt::Key_Return);  // Enter reaches the default button
    });
}

TEST_F(FormAboutTest, RestoringTheMinimisedBoxKeepsTheSelection) {
    Show([&] {
        // The anchor stays at 3 while the position moves to 10, which selects 10 - 3 = 7
        // characters.
        QTextCursor cursor(dialog_.MemoAbout->document());
        cursor.setPosition(3);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        dialog_.MemoAbout->setTextCursor(cursor);
        const QString selected = dialog_.MemoAbout->textCursor().selectedText();
        ASSERT_EQ(selected.size(), 7);

        // Restoring sends the dialog another show event. If the text were set afresh on it, the
        // cursor would be reset and the selection lost.
        test::MinimiseAndRestore(dialog_);
        EXPECT_EQ(dialog_.MemoAbout->textCursor().selectionStart(), 3);
        EXPECT_EQ(dialog_.MemoAbout->textCursor().selectedText(), selected);
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
    });
}

TEST_F(FormAboutTest, EscAndTheCloseBoxClose) {
    int result = Show([&] { QTest::keyClick(dialog_.ButtonOK, Qt::Key_Escape); });
    EXPECT_EQ(result, kModalCancel);
    EXPECT_FALSE(dialog_.isVisible());
    result = Show([&] { dialog_.close(); });
    EXPECT_EQ(result, kModalCancel);
}

// A dialog of the main window is modal to that window alone, so the tray icon still
// answers while it waits; one without a parent blocks the whole program.
TEST(ModalityTest, ADialogWithAParentBlocksOnlyThatWindow) {
    QWidget owner;
    test::ShowActive(owner);
    // The cast gives both list elements the type QWidget*; a bare nullptr would keep the list's
    // type from being deduced.
    for (QWidget* parent : {&owner, static_cast<QWidget*>(nullptr)}) {
        TFormAbout about(parent);
        // Starts as a value that neither round expects, so the test also fails if the steps never
        // run.
        Qt::WindowModality shown = Qt::NonModal;
        test::RunModal(
            about, [&] { return about.ShowModal(); },
            [&] {
                // Read while the box is up, since this is the modality it is really shown with.
                shown = about.windowModality();
                QTest::mouseClick(about.ButtonOK, Qt::LeftButton);
            });
        EXPECT_EQ(shown, parent ? Qt::WindowModal : Qt::ApplicationModal);
    }
}

}  // namespace
}  // namespace vel
