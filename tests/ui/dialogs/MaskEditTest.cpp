/*
 * Sends key and mouse events to a mask edit in a small dialog and checks the shown text, the
 * focus, the clipboard and the error boxes that come of it. A test usually puts in a text, enters
 * the edit through EnterEdit, moves the cursor and then types. That order matters, because the
 * text held when the focus arrives is what Esc brings back and what a change is measured against.
 * Leaving the field is judged after Settle, once the queued events have run. The parameterized
 * suites build on the same fixture and vary the way out, the click, the starting text or the
 * paste.
 */
#include "ui/MaskEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/VelFormSession.h"

namespace vel {
namespace {

using test::BoxCloser;
using test::Settle;

// A mask edit in a dialog with a plain edit after it and a default button.
class MaskEditTest : public testing::Test {
protected:
    // The widgets are created in the order edit, plain edit, button, which is also their default
    // tab order: Tab from the edit reaches other_, and Backtab from other_ reaches the edit. A
    // widget created in between would break EnterEdit and the checks after Tab. The dialog has to
    // be shown and active, since Qt reports a focus widget for the active window.
    void SetUp() override {
        host_.resize(320, 100);
        edit_ = new MaskEdit(kLengthMask, ':', &host_);
        edit_->setGeometry(4, 4, 150, 21);
        other_ = new QLineEdit(&host_);
        other_->setGeometry(4, 30, 150, 21);
        button_ = new QPushButton(QStringLiteral("OK"), &host_);
        button_->setGeometry(200, 60, 75, 25);
        button_->setDefault(true);
        QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
        test::ShowActive(host_);
    }

    // Gives the edit the focus the way a user would, from the other edit.
    void EnterEdit() {
        // The focus is parked on other_ first, so that the Backtab makes the edit receive it anew
        // and note its current text. Call this after SetText: a text put in earlier is then the
        // unchanged state, and Esc returns to it.
        other_->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(other_, Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(QApplication::focusWidget(), edit_);
    }

    // The text with placeholders, such as "1_h 5_m 3_s"; Text() has blanks in those places, "1 h 5
    // m 3 s".
    QString Shown() const { return edit_->text(); }

    // Parent of the three widgets below and so their owner: it deletes them when the fixture goes,
    // and the plain pointers must not be deleted by hand.
    QDialog host_;
    MaskEdit* edit_ = nullptr;
    QLineEdit* other_ = nullptr;
    QPushButton* button_ = nullptr;
    int clicks_ = 0;
    // Collects the boxes that come up. TakeOnly hands over the single one and takes it off the
    // list, so a later check for an empty list proves that no second box followed.
    BoxCloser boxes_;
};

TEST_F(MaskEditTest, KeysEditThroughTheMask) {
    edit_->SetText("12h 30m 45s");
    EnterEdit();
    EXPECT_FALSE(edit_->Modified());

    // From the end the three keys empty positions 9, 8 and 5: the first steps back over the "s",
    // the third over the space and the "m". Literals cost no extra key press.
    edit_->setCursorPosition(11);
    for (int i = 0; i < 3; ++i) QTest::keyClick(edit_, Qt::Key_Backspace);
    EXPECT_EQ(Shown(), "12h 3_m __s");
    QTest::keyClick(edit_, Qt::Key_Home);
    QTest::keyClicks(edit_, "9x");  // the letter fits nowhere
    EXPECT_EQ(Shown(), "92h 3_m __s");
    QTest::keyClick(edit_, Qt::Key_Z, Qt::ControlModifier);  // no undo past the mask
    EXPECT_EQ(Shown(), "92h 3_m __s");
    // Typing the 9 left the cursor at 1, so two steps right put it at 3, the space before the
    // minutes. Delete then takes the 3 at position 4, and as position 5 is empty already, nothing
    // moves up in its place.
    QTest::keyClick(edit_, Qt::Key_Right);
    QTest::keyClick(edit_, Qt::Key_Right);
    QTest::keyClick(edit_, Qt::Key_Delete);  // on a literal: the next field's digit goes
    EXPECT_EQ(Shown(), "92h __m __s");
    // The first key typed replaces the whole selection, so no old digit survives. Each typed
    // literal then jumps to the next field, leaving the second position of a short part empty:
    // "1h" becomes "1_h", not "_1h" as SetText would align it.
    edit_->selectAll();
    QTest::keyClicks(edit_, "1h 5m 3s");
    EXPECT_EQ(Shown(), "1_h 5_m 3_s");
    EXPECT_EQ(edit_->Text(), "1 h 5 m 3 s");
    EXPECT_TRUE(edit_->Modified());
    EXPECT_EQ(edit_->maxLength(), 11);
}

TEST_F(MaskEditTest, EscRestoresTheTextItHadOnFocus) {
    edit_->SetText("1h 5m 3s");
    EnterEdit();
    edit_->setCursorPosition(0);
    QTest::keyClicks(edit_, "9");
    EXPECT_EQ(Shown(), "91h _5m _3s");
    QTest::keyClick(edit_, Qt::Key_Escape);
    EXPECT_EQ(Shown(), "_1h _5m _3s");
    EXPECT_FALSE(edit_->Modified());

    // The text at the latest focus counts, not the one first put in.
    edit_->setCursorPosition(0);
    // This makes "21h _5m _3s", which may be left because the required digits are all there.
    // Coming back makes it the new text for Esc, so the 4 typed at position 8 is dropped while the
    // 2 stays.
    QTest::keyClicks(edit_, "2");
    QTest::keyClick(edit_, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other_);
    EnterEdit();
    edit_->setCursorPosition(8);
    QTest::keyClicks(edit_, "4");
    QTest::keyClick(edit_, Qt::Key_Escape);
    EXPECT_EQ(Shown(), "21h _5m _3s");
    Settle();
    EXPECT_TRUE(boxes_.Boxes().empty());
}

enum class Leave { Tab, Backtab, MouseOnEdit };

// googletest finds this by argument-dependent lookup, so it has to be in the namespace of Leave.
// The suite below has no name generator, which makes this text the readable part of a failure
// report.
void PrintTo(Leave leave, std::ostream* out) {
    *out << (leave == Leave::Tab ? "Tab" : leave == Leave::Backtab ? "Backtab" : "MouseOnEdit");
}

class MaskEditLeaving : public MaskEditTest, public testing::WithParamInterface<Leave> {};

TEST_P(MaskEditLeaving, AChangedFieldWithAnEmptyRequiredPositionKeepsTheFocus) {
    edit_->SetText("12h 30m 45s");
    EnterEdit();
    edit_->setCursorPosition(7);
    // Backspace at 7 steps over the "m" and empties position 5, giving "12h 3_m 45s". Position 4
    // would not do here, as an empty optional position does not hold the focus back.
    QTest::keyClick(edit_, Qt::Key_Backspace);  // the required minute digit
    switch (GetParam()) {
        case Leave::Tab:
            QTest::keyClick(edit_, Qt::Key_Tab);
            break;
        case Leave::Backtab:
            QTest::keyClick(edit_, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Leave::MouseOnEdit:
            QTest::mouseClick(other_, Qt::LeftButton);
            break;
    }
    Settle();

    const test::SeenBox box = boxes_.TakeOnly();
    EXPECT_EQ(box.name, "ErrorBox");
    EXPECT_EQ(box.title, "Veltrum");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.text.toStdString(), ErrorBoxText(kInvalidMaskInput));
    EXPECT_EQ(box.text, "Invalid input value.  Use escape key to abandon changes.");
    EXPECT_EQ(QApplication::focusWidget(), edit_);
    // The refusal puts the cursor on the first empty required position, here 5, where the missing
    // digit can be typed straight away.
    EXPECT_EQ(edit_->cursorPosition(), 5);
    EXPECT_EQ(Shown(), "12h 3_m 45s");

    // Esc abandons the change, and then the field may be left.
    QTest::keyClick(edit_, Qt::Key_Escape);
    EXPECT_EQ(Shown(), "12h 30m 45s");
    QTest::keyClick(edit_, Qt::Key_Tab);
    Settle();
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_EQ(QApplication::focusWidget(), other_);
}

INSTANTIATE_TEST_SUITE_P(Ways, MaskEditLeaving,
                         testing::Values(Leave::Tab, Leave::Backtab, Leave::MouseOnEdit));

// A slow click has the box come between press and release; a quick one has both
// queued before the box. Neither may click the button past the check.
class MaskEditRefusedClick : public MaskEditTest, public testing::WithParamInterface<bool> {};

// Backspace at 2 empties the required hour digit at 1, so the check refuses to let the focus go to
// the button. A refused click must leave no trace: no click counted, the button not held down, and
// the focus back in the edit.
TEST_P(MaskEditRefusedClick, DoesNotClickTheButton) {
    const bool quick = GetParam();
    edit_->SetText("12h 30m 45s");
    EnterEdit();
    edit_->setCursorPosition(2);
    QTest::keyClick(edit_, Qt::Key_Backspace);
    if (quick) {
        QTest::mouseClick(button_, Qt::LeftButton);
        Settle();
    } else {
        QTest::mousePress(button_, Qt::LeftButton);
        Settle();
        QTest::mouseRelease(button_, Qt::LeftButton);
    }
    EXPECT_EQ(boxes_.TakeOnly().name, "ErrorBox");
    EXPECT_EQ(clicks_, 0);
    EXPECT_FALSE(button_->isDown());
    EXPECT_EQ(QApplication::focusWidget(), edit_);

    // Once the change is abandoned, the next click is an ordinary one.
    QTest::keyClick(edit_, Qt::Key_Escape);
    QTest::mouseClick(button_, Qt::LeftButton);
    Settle();
    EXPECT_EQ(clicks_, 1);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Clicks, MaskEditRefusedClick, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Quick" : "Slow");
                         });

struct FreeToLeaveCase {
    const char* name;
    std::string initial;
    std::size_t cursor;
    QString keys;
};

void PrintTo(const FreeToLeaveCase& c, std::ostream* out) {
    *out << c.name;
}

class MaskEditFreeToLeave : public MaskEditTest,
                            public testing::WithParamInterface<FreeToLeaveCase> {};

// A box needs both a change since the focus came and an empty required position. Each case lacks
// at least one of the two, so Tab moves on at once.
TEST_P(MaskEditFreeToLeave, LeavesWithoutABox) {
    const FreeToLeaveCase& c = GetParam();
    edit_->SetText(c.initial);
    EnterEdit();
    edit_->setCursorPosition(static_cast<int>(c.cursor));
    QTest::keyClicks(edit_, c.keys);
    QTest::keyClick(edit_, Qt::Key_Tab);
    Settle();
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_EQ(QApplication::focusWidget(), other_);
}

// The first two have empty required positions but no change, as the "x" fits nowhere and is
// refused. The third changes the minutes to 59 with nothing missing. The last becomes "_7h _5m
// _3s", where just the optional tens are empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskEditFreeToLeave,
    testing::Values(FreeToLeaveCase{"UnchangedThoughEmpty", "", 0, ""},
                    FreeToLeaveCase{"UnchangedWithEmptyTime", "  h   m   s", 0, "x"},
                    FreeToLeaveCase{"ChangedAndFilled", "12h 30m 45s", 4, "59"},
                    FreeToLeaveCase{"OnlyAnOptionalPositionEmpty", " 1h  5m  3s", 1, "7"}),
    [](const testing::TestParamInfo<FreeToLeaveCase>& info) {
        return std::string(info.param.name);
    });

// Return presses the default button while the focus stays in the edit, so the check on leaving
// does not run. The incomplete "4 s" therefore reaches the click handler, and code behind such a
// button has to cope with an empty required position.
TEST_F(MaskEditTest, EnterGoesToTheDefaultButtonUnchecked) {
    edit_->SetText("12h 30m 45s");
    EnterEdit();
    edit_->setCursorPosition(11);
    QTest::keyClick(edit_, Qt::Key_Backspace);
    QTest::keyClick(edit_, Qt::Key_Return);
    Settle();
    EXPECT_EQ(clicks_, 1);
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_EQ(edit_->Text(), "12h 30m 4 s");
}

// A paste is the field's whole value wherever the cursor or selection is, or it
// is refused and the field stays as it was.
struct PasteCase {
    const char* name;
    QString pasted;
    int cursor;
    int selected;  // characters selected from cursor on
    bool shiftInsert;
    QString shown;
};

void PrintTo(const PasteCase& c, std::ostream* out) {
    *out << c.name;
}

class MaskEditPaste : public MaskEditTest, public testing::WithParamInterface<PasteCase> {};

TEST_P(MaskEditPaste, FillsTheWholeFieldOrNothing) {
    const PasteCase& c = GetParam();
    QApplication::clipboard()->setText(c.pasted);
    edit_->SetText("12h 30m 45s");
    EnterEdit();
    // A length of 0 selects nothing and just places the cursor, so one call serves the cases with
    // and without a selection.
    edit_->setSelection(c.cursor, c.selected);
    if (c.shiftInsert) {
        QTest::keyClick(edit_, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(Shown(), c.shown);
    // A refused paste must also leave the field unmodified; otherwise leaving it could bring up a
    // box for a change that never happened.
    EXPECT_EQ(edit_->Modified(), c.shown != "12h 30m 45s");
    EXPECT_TRUE(boxes_.Boxes().empty());
}

// The first six give the same result whatever the cursor, the selection or the key used, and a
// line end after the value does no harm. The rest are refused whole: a lone "5" is not even typed
// in at the cursor, and "123h" is not cut down to "23h".
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskEditPaste,
    testing::Values(PasteCase{"AtTheStart", "2h 5m 3s", 0, 0, false, "_2h _5m _3s"},
                    PasteCase{"InTheMiddle", "2h 5m 3s", 5, 0, false, "_2h _5m _3s"},
                    PasteCase{"OverPartOfIt", "2h 5m 3s", 4, 3, false, "_2h _5m _3s"},
                    PasteCase{"OverAllOfIt", "2h 5m 3s", 0, 11, false, "_2h _5m _3s"},
                    PasteCase{"ByShiftInsert", "2h 5m 3s", 0, 0, true, "_2h _5m _3s"},
                    PasteCase{"ACopiedLine", "2h 5m 3s\n", 0, 0, false, "_2h _5m _3s"},
                    PasteCase{"AFragment", "7x5", 4, 0, false, "12h 30m 45s"},
                    PasteCase{"ADigit", "5", 4, 0, false, "12h 30m 45s"},
                    PasteCase{"ADigitOverASelection", "5", 4, 2, false, "12h 30m 45s"},
                    PasteCase{"MoreHoursThanTheFieldHolds", "123h 0m 0s", 0, 0, false,
                              "12h 30m 45s"},
                    PasteCase{"AClockTime", "2:05:03", 0, 0, false, "12h 30m 45s"},
                    PasteCase{"WideDigits", QString::fromUtf8("\xef\xbc\x92h 5m 3s"), 0, 0, false,
                              "12h 30m 45s"}),
    [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

// What a copy puts on the clipboard reads as the value, and pastes back.
TEST_F(MaskEditTest, CopyLeavesOutThePlaceholders) {
    QClipboard* clipboard = QApplication::clipboard();
    edit_->SetText("2h 5m 3s");
    EnterEdit();
    ASSERT_EQ(Shown(), "_2h _5m _3s");

    edit_->selectAll();
    QTest::keyClick(edit_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "2h 5m 3s");
    EXPECT_FALSE(edit_->Modified());

    // Positions 4 and 5 hold "_5". The cut puts just the digit on the clipboard and empties both
    // positions, while the "m" after them stays.
    edit_->setSelection(4, 2);
    QTest::keyClick(edit_, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "5");
    EXPECT_EQ(Shown(), "_2h __m _3s");

    other_->setText(QStringLiteral("1h 2m 3s"));
    other_->selectAll();
    other_->copy();
    edit_->setCursorPosition(0);
    QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Shown(), "_1h _2m _3s");
}

// QLineEdit's own ways of changing the text (its insert, a middle click) still end
// in a text the mask allows.
TEST_F(MaskEditTest, ChangesPastTheKeysStayWithinTheMask) {
    edit_->SetText("12h 30m 45s");
    EnterEdit();
    // The selection covers the hours with their "h" and space, and the inserted text has letters,
    // so a plain line edit would lose the literals here. Which digits remain is left open. What
    // must hold is the length, the literals at 2, 3, 6, 7 and 10, and that the widget shows
    // exactly what its engine holds.
    edit_->setSelection(0, 4);
    edit_->insert(QStringLiteral("9abc"));
    EXPECT_TRUE(edit_->Modified());
    EXPECT_EQ(Shown().size(), 11);
    EXPECT_EQ(Shown().toStdString(), edit_->Engine().DisplayText());
    EXPECT_EQ(Shown().mid(2, 2), "h ");
    EXPECT_EQ(Shown().mid(6, 2), "m ");
    EXPECT_EQ(Shown().back(), 's');
}

TEST_F(MaskEditTest, ANewMaskEmptiesTheField) {
    edit_->SetText("12h 30m 45s");
    // The mask has a third hour position, so there are 12 places instead of 11, and the old digits
    // are dropped, not fitted into the new fields. A text put in afterwards follows the new mask:
    // "123h" keeps its three digits.
    edit_->SetEditMask("!990h 90m 90s;1;_", ':');
    EXPECT_EQ(Shown(), "___h __m __s");
    EXPECT_EQ(edit_->maxLength(), 12);
    edit_->SetText("123h 4m 5s");
    EXPECT_EQ(edit_->Text(), "123h  4m  5s");
}

}  // namespace
}  // namespace vel
