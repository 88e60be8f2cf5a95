/*
 * Drives TFormSession by keyboard and mouse, both for a new session, which begins at the fake
 * clock's time, and for an existing one passed in. Begin and length are shown in masked fields,
 * and OK reads the fields back into Session(). Text that gives no value raises an error box and
 * leaves the dialog open, so such tests close it themselves or mend the text. Derived fixtures
 * pass other FormatSettings to see how the fields follow them. Times and lengths are in days, so
 * the helpers turn calendar parts and hours into fractions of a day.
 */
#include "ui/VelFormSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <optional>

#include "core/DurationText.h"
#include "tests/support/FakeClock.h"
#include "tests/ui/dialogs/DialogTestSupport.h"
#include "ui/ErrorBox.h"
#include "ui/MaskEdit.h"
#include "ui/ModalResult.h"

namespace vel {
namespace {

using test::RunModal;
using test::TypeOver;

// Parts left out are zero, so At(2024, 1, 5) is midnight. Parts that make no date fail the
// expectation instead of passing quietly as a wrong value.
TDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    TDateTime value = 0;
    EXPECT_TRUE(TryEncodeDateTime({year, month, day, hour, minute, second, 0}, value));
    return value;
}

// A length as a fraction of a day: Hours(1, 30, 0) is 1.5 / 24 = 0.0625. Hours are not limited to
// a day, so Hours(100, 0, 0) is a little over four days.
double Hours(int h, int m, int s) {
    return ((m + s / 60.0) / 60.0 + h) / 24.0;
}

// The text is quoted in the message just as Text() gives it, with blanks for places not filled in.
std::string NotADate(const std::string& text) {
    return ErrorBoxText("'" + text + "' is not a valid date and time");
}

// dialog_ is constructed from clock_ and formats_, so both must be declared before it.
class FormSessionTest : public testing::Test {
protected:
    explicit FormSessionTest(FormatSettings formats = DefaultFormatSettings())
        : formats_(formats), dialog_(clock_, formats_) {
        // The 0.4 second lies past what the begin field can show. It lets the tests see that a new
        // session is stored with the whole second shown, not with the raw clock time. The clock is
        // set after the dialog is built, so the dialog has to read it when it is shown.
        clock_.Set(At(2024, 1, 5, 9, 3, 7) + 0.4 * kOneSecond);
    }

    int New(const std::function<void()>& steps) {
        return RunModal(
            dialog_, [this] { return dialog_.ShowForNew(); }, steps);
    }
    int Edit(const TSession& session, const std::function<void()>& steps) {
        return RunModal(
            dialog_, [&] { return dialog_.ShowForEdit(session); }, steps);
    }

    test::FakeClock clock_;
    FormatSettings formats_;
    TFormSession dialog_;
    test::BoxCloser boxes_;
};

TEST_F(FormSessionTest, NewStartsNowWithNoLengthAndEnterTakesIt) {
    const int result = New([&] {
        EXPECT_EQ(dialog_.EditBegin->Text(), "2024-01-05 09:03:07");
        EXPECT_EQ(dialog_.EditLength->Text(), "00h 00m 00s");
        // Focus starts on OK, so Enter alone accepts the session as it stands.
        EXPECT_EQ(QApplication::focusWidget(), dialog_.ButtonOK);
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Return);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_DOUBLE_EQ(dialog_.Session().SessionBegin, At(2024, 1, 5, 9, 3, 7));
    EXPECT_EQ(dialog_.Session().SessionLength, 0.0);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

// Pasted at the start of the field, a length is taken whole, not typed in from the
// cursor (which made "2h 5m 3s" into 20h 50m 30s).
TEST_F(FormSessionTest, APastedLengthIsStoredAsItReads) {
    QApplication::clipboard()->setText(QStringLiteral("2h 5m 3s"));
    const int result = New([&] {
        // Tab from OK goes round to the begin field, and from there to the length field.
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Tab);
        QTest::keyClick(dialog_.EditBegin, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), dialog_.EditLength);
        // Tab selected the whole text. Setting the cursor drops the selection, so the paste
        // happens at a bare cursor, the case that must not be handled as typing.
        dialog_.EditLength->setCursorPosition(0);
        QTest::keyClick(dialog_.EditLength, Qt::Key_V, Qt::ControlModifier);
        // A one-digit part is set to the right of its two places, with the blank before it.
        EXPECT_EQ(dialog_.EditLength->text(), "_2h _5m _3s");
        QTest::keyClick(dialog_.EditLength, Qt::Key_Return);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_DOUBLE_EQ(dialog_.Session().SessionLength, Hours(2, 5, 3));
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(FormSessionTest, EditShowsTheSessionAndGivesItBack) {
    // The extra 0.3 second cannot be shown in the field. As OK reads the length from the field, it
    // comes back as 1h 5m 3s exactly.
    const TSession session{At(2023, 12, 31, 23, 59, 59), Hours(1, 5, 3) + 0.3 * kOneSecond};
    const int result = Edit(session, [&] {
        EXPECT_EQ(dialog_.EditBegin->Text(), "2023-12-31 23:59:59");
        EXPECT_EQ(dialog_.EditLength->text(), "_1h _5m _3s");
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_DOUBLE_EQ(dialog_.Session().SessionBegin, session.SessionBegin);
    EXPECT_DOUBLE_EQ(dialog_.Session().SessionLength, Hours(1, 5, 3));
}

enum class Field { Begin, Length };

// What a user types over one field (the other keeps what New showed), then Enter.
struct TypedCase {
    const char* name;
    Field field;
    QString typed;
    std::optional<double> stored;  // the begin or length stored; none: an error box
    std::string message;           // the error box's message, "" for the date one
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << c.name;
}

class FormSessionTyped : public FormSessionTest, public testing::WithParamInterface<TypedCase> {};

// Each case types over one field of a new session and presses Enter there. It expects either the
// stored value with no box at all, or one error box and a dialog that is still open.
TEST_P(FormSessionTyped, EndsInAStoredValueOrTheMessage) {
    const TypedCase& c = GetParam();
    MaskEdit* edit = c.field == Field::Begin ? dialog_.EditBegin : dialog_.EditLength;
    std::string shownText;
    const int result = New([&] {
        TypeOver(edit, c.typed);
        // Taken before Enter, because the date message quotes the field's text at that moment,
        // blanks included.
        shownText = edit->Text();
        QTest::keyClick(edit, Qt::Key_Return);
        // With a valid value Enter has already accepted the dialog, so there is no box to take and
        // nothing to close.
        if (c.stored) return;
        const test::SeenBox box = boxes_.TakeOnly();
        EXPECT_EQ(box.name, "ErrorBox");
        EXPECT_EQ(box.text.toStdString(),
                  c.message.empty() ? NotADate(shownText) : ErrorBoxText(c.message));
        EXPECT_TRUE(dialog_.isVisible());
        dialog_.close();
    });
    // Adds the field's text to a failure below, since what the mask made of the typed keys is not
    // in the case itself.
    SCOPED_TRACE(shownText);
    if (!c.stored) {
        EXPECT_EQ(result, kModalCancel);
        return;
    }
    EXPECT_EQ(result, kModalOK);
    EXPECT_TRUE(boxes_.Boxes().empty());
    const TSession& session = dialog_.Session();
    EXPECT_DOUBLE_EQ(c.field == Field::Begin ? session.SessionBegin : session.SessionLength,
                     *c.stored);
}

// The two fields differ in how strict they are. A begin must be a real date and time, so minute 60
// and April 31 are errors, while a length is only summed: "00h 90m 00s" is stored as 1.5 hours.
// Digits without separators fill the places in turn, so "013000" is 01h 30m 00s, and "20240105"
// fills the date but leaves the time blank, which is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormSessionTyped,
    testing::Values(
        TypedCase{"EmptyBegin", Field::Begin, "", std::nullopt, ""},
        TypedCase{"DateWithoutTime", Field::Begin, "20240105", std::nullopt, ""},
        TypedCase{"BlankHour", Field::Begin, "2024-01-05 :03:07", std::nullopt, ""},
        // A blank within a number is no digit at all: "0_" reads as 0, "202_" as 202.
        TypedCase{"BlankHourUnits", Field::Begin, "2024-01-05 0:03:07", At(2024, 1, 5, 0, 3, 7),
                  ""},
        TypedCase{"BlankYearDigit", Field::Begin, "202-01-05 09:03:07", At(202, 1, 5, 9, 3, 7), ""},
        TypedCase{"BlankMonth", Field::Begin, "2024--05 09:03:07", std::nullopt, ""},
        TypedCase{"Midnight", Field::Begin, "2024-01-05 00:00:00", At(2024, 1, 5), ""},
        TypedCase{"ShortParts", Field::Begin, "2024-1-5 9:03:07", At(2024, 1, 5, 9, 3, 7), ""},
        TypedCase{"Day31In30DayMonth", Field::Begin, "2024-04-31 10:00:00", std::nullopt, ""},
        TypedCase{"Day30InApril", Field::Begin, "2024-04-30 10:00:00", At(2024, 4, 30, 10), ""},
        TypedCase{"Feb29NonLeapYear", Field::Begin, "2023-02-29 10:00:00", std::nullopt, ""},
        TypedCase{"Feb29LeapYear", Field::Begin, "2024-02-29 10:00:00", At(2024, 2, 29, 10), ""},
        TypedCase{"Year0000", Field::Begin, "0000-01-01 10:00:00", std::nullopt, ""},
        TypedCase{"Year9999", Field::Begin, "9999-12-31 23:59:59", At(9999, 12, 31, 23, 59, 59),
                  ""},
        TypedCase{"Month13", Field::Begin, "2024-13-01 10:00:00", std::nullopt, ""},
        TypedCase{"Hour24", Field::Begin, "2024-01-05 24:00:00", std::nullopt, ""},
        TypedCase{"Minute60", Field::Begin, "2024-01-05 10:60:00", std::nullopt, ""},
        TypedCase{"EmptyLength", Field::Length, "", std::nullopt, "Invalid input."},
        TypedCase{"LongestLength", Field::Length, "99h 59m 59s", Hours(99, 59, 59), ""},
        TypedCase{"DigitsOnly", Field::Length, "013000", Hours(1, 30, 0), ""},
        TypedCase{"ShortParts", Field::Length, "1h 5m 3s", Hours(1, 5, 3), ""},
        TypedCase{"HoursOnly", Field::Length, "12", std::nullopt, "Invalid input."},
        TypedCase{"MinutesOver59", Field::Length, "00h 90m 00s", Hours(1, 30, 0), ""}),
    [](const testing::TestParamInfo<TypedCase>& info) {
        // The field goes into the test name because ShortParts occurs for both fields, and names
        // within a suite must be unique.
        return std::string(info.param.field == Field::Begin ? "Begin" : "Length") + "_" +
               info.param.name;
    });

TEST_F(FormSessionTest, AMidnightBeginNeedsATimeTyped) {
    const TSession session{At(2024, 1, 5), Hours(0, 0, 5)};
    const int result = Edit(session, [&] {
        // A begin at midnight is shown as a date without a time, so the time places are blank and
        // OK cannot take the session unchanged.
        EXPECT_EQ(dialog_.EditBegin->text(), "2024-01-05 __:__:__");
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Return);
        // text() shows the blanks as underscores, whereas Text(), which the message quotes, has
        // spaces in their place.
        EXPECT_EQ(boxes_.TakeOnly().text.toStdString(), NotADate("2024-01-05   :  :  "));
        ASSERT_TRUE(dialog_.isVisible());

        dialog_.EditBegin->setFocus(Qt::MouseFocusReason);
        // Position 11 is the first hour place, after the ten characters of the date and a space.
        // The six zeros then fill the time, passing over the separators.
        dialog_.EditBegin->setCursorPosition(11);
        QTest::keyClicks(dialog_.EditBegin, "000000");
        QTest::keyClick(dialog_.EditBegin, Qt::Key_Return);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_DOUBLE_EQ(dialog_.Session().SessionBegin, At(2024, 1, 5));
    EXPECT_DOUBLE_EQ(dialog_.Session().SessionLength, Hours(0, 0, 5));
}

// The length field has two hour positions; a longer session gets as many as it
// needs, so that OK stores its length whole.
class FormSessionLongLength : public FormSessionTest, public testing::WithParamInterface<double> {};

TEST_P(FormSessionLongLength, IsShownAndStoredWhole) {
    const double length = GetParam();
    const std::string text = DurationToStr(length);
    const int result = Edit({At(2024, 1, 5, 8), length}, [&] {
        // The field's text is parsed and written out again, so that the comparison is about the
        // duration and not about how the field pads it.
        EXPECT_EQ(DurationToStr(StrToDuration(dialog_.EditLength->Text())), text);
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Return);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_EQ(DurationToStr(dialog_.Session().SessionLength), text);

    // The next session starts with the usual field again.
    New([&] {
        EXPECT_EQ(dialog_.EditLength->text(), "00h 00m 00s");
        // 11 is the length of "00h 00m 00s". The widened field must not carry over into the next
        // showing of the same dialog.
        EXPECT_EQ(dialog_.EditLength->maxLength(), 11);
        dialog_.close();
    });
}

// 99:59:59 is the longest length that fits two hour places and 100:00:00 the first that does not;
// the last one needs seven.
INSTANTIATE_TEST_SUITE_P(Lengths, FormSessionLongLength,
                         testing::Values(Hours(99, 59, 59), Hours(100, 0, 0), Hours(123, 4, 5),
                                         Hours(1234, 56, 7), Hours(2000000, 0, 1)));

// The length field has no place for a sign: a negative length shows as a positive
// one, and OK must not store that one unless the user typed it.
enum class LengthAction { None, TypeNew, TypeThenEsc };

struct NegativeCase {
    const char* name;
    double length;
    LengthAction action;
    double stored;
};

void PrintTo(const NegativeCase& c, std::ostream* out) {
    *out << c.name;
}

class FormSessionNegative : public FormSessionTest,
                            public testing::WithParamInterface<NegativeCase> {};

// The session's own length has to survive OK as long as the field was not changed, although the
// field shows it without its sign.
TEST_P(FormSessionNegative, KeepsItsOwnLengthUnlessANewOneIsTyped) {
    const NegativeCase& c = GetParam();
    const TSession session{At(2024, 1, 5, 8), c.length};
    const int result = Edit(session, [&] {
        if (c.action != LengthAction::None) {
            TypeOver(dialog_.EditLength, "000010");
            ASSERT_EQ(dialog_.EditLength->Text(), "00h 00m 10s");
        }
        // Esc in a changed field takes the typing back and leaves the dialog open. After that the
        // field counts as untouched, so OK keeps the negative length.
        if (c.action == LengthAction::TypeThenEsc) {
            QTest::keyClick(dialog_.EditLength, Qt::Key_Escape);
        }
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Return);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_DOUBLE_EQ(dialog_.Session().SessionLength, c.stored);
}

// Minus 100 hours is both negative and too wide for the usual field, so it checks the two special
// cases together.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FormSessionNegative,
    testing::Values(
        NegativeCase{"OneSecondUnchanged", -kOneSecond, LengthAction::None, -kOneSecond},
        NegativeCase{"HundredHoursUnchanged", -Hours(100, 0, 0), LengthAction::None,
                     -Hours(100, 0, 0)},
        NegativeCase{"OneSecondTypedOver", -kOneSecond, LengthAction::TypeNew, Hours(0, 0, 10)},
        NegativeCase{"OneSecondTypedThenEsc", -kOneSecond, LengthAction::TypeThenEsc, -kOneSecond},
        // A length the field can show is read from it, as ever.
        NegativeCase{"PositiveUnchanged", Hours(1, 5, 3), LengthAction::None, Hours(1, 5, 3)}),
    [](const testing::TestParamInfo<NegativeCase>& info) { return std::string(info.param.name); });

TEST_F(FormSessionTest, LeavingAHalfTypedBeginIsRefusedUntilEsc) {
    const int result = New([&] {
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), dialog_.EditBegin);
        // Clears the whole field, which makes it incomplete; the Tab that follows must then be
        // refused and focus must stay here.
        QTest::keyClick(dialog_.EditBegin, Qt::Key_Backspace);  // Tab selected it all
        QTest::keyClick(dialog_.EditBegin, Qt::Key_Tab);
        test::Settle();
        EXPECT_EQ(boxes_.TakeOnly().text.toStdString(), ErrorBoxText(kInvalidMaskInput));
        EXPECT_EQ(QApplication::focusWidget(), dialog_.EditBegin);

        // Here Esc restores the begin that was shown and does not cancel the dialog. The field is
        // complete again, so the next Tab is let through.
        QTest::keyClick(dialog_.EditBegin, Qt::Key_Escape);
        EXPECT_TRUE(dialog_.isVisible());
        EXPECT_EQ(dialog_.EditBegin->Text(), "2024-01-05 09:03:07");
        QTest::keyClick(dialog_.EditBegin, Qt::Key_Tab);
        test::Settle();
        EXPECT_EQ(QApplication::focusWidget(), dialog_.EditLength);
        QTest::keyClicks(dialog_.EditLength, "020000");
        QTest::mouseClick(dialog_.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_TRUE(boxes_.Boxes().empty());
    EXPECT_DOUBLE_EQ(dialog_.Session().SessionLength, Hours(2, 0, 0));
}

TEST_F(FormSessionTest, EscAndTheCloseBoxCancelAndFocusComesBack) {
    // On the OK button, unlike in a changed field, Esc cancels the dialog.
    int result = New([&] { QTest::keyClick(dialog_.ButtonOK, Qt::Key_Escape); });
    EXPECT_EQ(result, kModalCancel);
    EXPECT_FALSE(dialog_.isVisible());

    result = New([&] {
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Tab);
        QTest::keyClick(dialog_.EditBegin, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), dialog_.EditLength);
        dialog_.close();
    });
    EXPECT_EQ(result, kModalCancel);

    result = Edit({At(2024, 1, 5, 8), 0}, [&] {
        // The same dialog object opens with focus on the field that had it when the last showing
        // was closed, not on OK.
        EXPECT_EQ(QApplication::focusWidget(), dialog_.EditLength);
        dialog_.close();
    });
    EXPECT_EQ(result, kModalCancel);
}

// With a date order the fixed layout cannot hold, the text is fitted as it comes
// and OK cannot read it back.
class FormSessionOtherFormats : public FormSessionTest {
protected:
    // DayFirst() is static because it runs to make the base's argument, before any part of this
    // object exists.
    FormSessionOtherFormats() : FormSessionTest(DayFirst()) {}
    static FormatSettings DayFirst() {
        FormatSettings fs;
        fs.ShortDateFormat = "dd/mm/yyyy";
        fs.DateSeparator = '/';
        return fs;
    }
};

TEST_F(FormSessionOtherFormats, OkFailsWithTheDateMessage) {
    const int result = New([&] {
        // Nothing is typed in this test: the text the dialog put in by itself is already
        // unreadable, and the message must quote it as shown.
        const std::string shown = dialog_.EditBegin->Text();
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Return);
        EXPECT_EQ(boxes_.TakeOnly().text.toStdString(), NotADate(shown));
        EXPECT_TRUE(dialog_.isVisible());
        dialog_.close();
    });
    EXPECT_EQ(result, kModalCancel);
}

// Changes the time separator alone. The date order still fits the layout, so here OK can read the
// begin back.
class FormSessionDotTime : public FormSessionTest {
protected:
    FormSessionDotTime() : FormSessionTest(DotTime()) {}
    static FormatSettings DotTime() {
        FormatSettings fs;
        fs.TimeSeparator = '.';
        return fs;
    }
};

TEST_F(FormSessionDotTime, TheBeginFieldUsesTheUsersTimeSeparator) {
    const int result = New([&] {
        // The separator is part of the field's fixed layout as well as of the text, so the value
        // must pass in both directions with dots.
        EXPECT_EQ(dialog_.EditBegin->Text(), "2024-01-05 09.03.07");
        QTest::keyClick(dialog_.ButtonOK, Qt::Key_Return);
    });
    EXPECT_EQ(result, kModalOK);
    EXPECT_DOUBLE_EQ(dialog_.Session().SessionBegin, At(2024, 1, 5, 9, 3, 7));
}

}  // namespace
}  // namespace vel
