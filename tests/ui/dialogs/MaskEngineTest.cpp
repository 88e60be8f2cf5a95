/*
 * Checks the mask engine behind the date and length fields without any window. A mask lays out
 * digit positions and literals; text gets in by SetText, which fits whatever it is given, by
 * SetWholeText, which takes a complete value or nothing, or by single edit steps that move a
 * cursor. It comes out as DisplayText with blank characters, as Text with spaces, or as CopyText
 * with the empty positions left out. Most tests are tables of cases, and the last one checks with
 * random contents that Text and SetText undo each other.
 */
#include "ui/plain/MaskEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vel {
namespace {

// In these masks "0" is a digit that must be filled and "9" one that may stay empty. A leading "!"
// moves short parts to the right end of their fields, and the last part after ";" is the character
// shown for an empty position.
constexpr const char* kBegin = "!0000-90-90 90:00:00;1;_";
constexpr const char* kLength = "!90h 90m 90s;1;_";

// Names for test lists (which split at ";"): the mask, the text in brackets.
std::string Describe(std::string mask, const std::string& input) {
    std::replace(mask.begin(), mask.end(), ';', ',');
    return mask + " [" + input + "]";
}

struct PutInCase {
    const char* mask;
    char timeSeparator;
    // The same contents are expected twice: shown has the mask's blank character in empty
    // positions, read has a space there. Both have the full width of the mask.
    std::string input;
    std::string shown;  // DisplayText
    std::string read;   // Text
};

void PrintTo(const PutInCase& c, std::ostream* out) {
    *out << Describe(c.mask, c.input);
}

class MaskEnginePutIn : public testing::TestWithParam<PutInCase> {};

// SetText does not refuse input, it fits what it can. Each part is cut at the next literal of the
// mask and put into its field; a character that is no digit leaves its position empty, as "-1"
// does in giving "_1".
TEST_P(MaskEnginePutIn, SplitsAtLiteralsAndAligns) {
    const PutInCase& c = GetParam();
    MaskEngine engine(c.mask, c.timeSeparator);
    engine.SetText(c.input);
    EXPECT_EQ(engine.DisplayText(), c.shown);
    EXPECT_EQ(engine.Text(), c.read);
}

// Where the expected literal is missing, the rest of the text goes into the current field.
// "12:34:56" has no "h", so the hours keep its last two characters, 56, and the other fields stay
// empty. In the same way "05/01/2024 09:03:07" has no "-": the year field takes the last four
// characters, "3:07", and the ":" becomes a blank, giving "3_07". Without "!" the first characters
// are kept instead, so "123" gives "12".
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskEnginePutIn,
    testing::Values(
        // Lengths as DurationToStr gives them.
        PutInCase{kLength, ':', "1h 5m 3s", "_1h _5m _3s", " 1h  5m  3s"},
        PutInCase{kLength, ':', "00h 00m 00s", "00h 00m 00s", "00h 00m 00s"},
        PutInCase{kLength, ':', "27h 3m 0s", "27h _3m _0s", "27h  3m  0s"},
        PutInCase{kLength, ':', "99h 59m 59s", "99h 59m 59s", "99h 59m 59s"},
        // Too long a part keeps its last characters.
        PutInCase{kLength, ':', "123h 4m 5s", "23h _4m _5s", "23h  4m  5s"},
        // Missing literals: the split still finds the fields.
        PutInCase{kLength, ':', "1h5m3s", "_1h _5m _3s", " 1h  5m  3s"},
        PutInCase{kLength, ':', "12:34:56", "56h __m __s", "56h   m   s"},
        PutInCase{kLength, ':', "", "__h __m __s", "  h   m   s"},
        PutInCase{kLength, ':', "ab cd", "__h __m __s", "  h   m   s"},
        PutInCase{kLength, ':', "-1h 59m 59s", "_1h 59m 59s", " 1h 59m 59s"},
        // A text read out goes back in unchanged, blanks where they were.
        PutInCase{kLength, ':', " 1h  5m  3s", "_1h _5m _3s", " 1h  5m  3s"},
        PutInCase{kLength, ':', "  h   m   s", "__h __m __s", "  h   m   s"},
        PutInCase{kLength, ':', "__h _5m __s", "__h _5m __s", "  h  5m   s"},
        // Begins as the date-time text gives them.
        PutInCase{kBegin, ':', "2024-01-05 09:03:07", "2024-01-05 09:03:07", "2024-01-05 09:03:07"},
        PutInCase{kBegin, ':', "2024-01-05", "2024-01-05 __:__:__", "2024-01-05   :  :  "},
        PutInCase{kBegin, ':', "2024-1-5 9:03:07", "2024-_1-_5 _9:03:07", "2024- 1- 5  9:03:07"},
        PutInCase{kBegin, ':', "2024- 1- 5  9:03:07", "2024-_1-_5 _9:03:07", "2024- 1- 5  9:03:07"},
        PutInCase{kBegin, ':', "", "____-__-__ __:__:__", "    -  -     :  :  "},
        // Another date order is fitted as it comes, and no longer reads as a date.
        PutInCase{kBegin, ':', "05/01/2024 09:03:07", "3_07-__-__ __:__:__", "3 07-  -     :  :  "},
        // ":" is the user's time separator.
        PutInCase{kBegin, '.', "2024-01-05 09.03.07", "2024-01-05 09.03.07", "2024-01-05 09.03.07"},
        PutInCase{kBegin, '.', "2024-01-05 09:03:07", "2024-01-05 07.__.__", "2024-01-05 07.  .  "},
        // Without "!" parts go to the front of their fields; other blank characters.
        PutInCase{"90-90;1;_", ':', "5-7", "5_-7_", "5 -7 "},
        PutInCase{"90-90;1;_", ':', "123-456", "12-45", "12-45"},
        PutInCase{"!90h;1;*", ':', "5h", "*5h", " 5h"}, PutInCase{"!90h", ':', "5h", "_5h", " 5h"},
        // Literals in front of the first field.
        PutInCase{"!(90)", ':', "(5)", "(_5)", "( 5)"},
        PutInCase{"!(90)", ':', "5)", "(_5)", "( 5)"}));

// There must be at least one position before the first ";", and a second part of 0 is not
// accepted. Leaving out the later parts is allowed, as "!90h" in the cases above shows.
TEST(MaskEngine, RefusesMasksItCannotHold) {
    EXPECT_THROW(MaskEngine(""), std::invalid_argument);
    EXPECT_THROW(MaskEngine(";1;_"), std::invalid_argument);
    EXPECT_THROW(MaskEngine("!90h;0;_"), std::invalid_argument);
}

TEST(MaskEngine, SizesOfTheSessionMasks) {
    // The "!" and the parts after ";" take no position: "0000-90-90 90:00:00" counts 19 and "90h
    // 90m 90s" counts 11.
    EXPECT_EQ(MaskEngine(kBegin).Size(), 19u);
    EXPECT_EQ(MaskEngine(kLength).Size(), 11u);
    EXPECT_EQ(MaskEngine(kBegin).Text(), "    -  -     :  :  ");
    EXPECT_EQ(MaskEngine(kLength).Text(), "  h   m   s");
}

struct RequiredCase {
    const char* mask;
    std::string input;
    // Positions count from 0 and include the literals. In the length mask the required digits are
    // at 1, 5 and 9.
    std::size_t firstMissing;  // Size() when all required positions are filled
};

void PrintTo(const RequiredCase& c, std::ostream* out) {
    *out << Describe(c.mask, c.input);
}

class MaskEngineRequired : public testing::TestWithParam<RequiredCase> {};

// RequiredFilled must agree with FirstMissingRequired: it is true exactly when the latter gives
// Size(), a position past the last one.
TEST_P(MaskEngineRequired, FindsTheFirstEmptyRequiredPosition) {
    const RequiredCase& c = GetParam();
    MaskEngine engine(c.mask);
    engine.SetText(c.input);
    EXPECT_EQ(engine.FirstMissingRequired(), c.firstMissing);
    EXPECT_EQ(engine.RequiredFilled(), c.firstMissing == engine.Size());
}

// "1h 5m" leaves the seconds empty; the tens at 8 may stay so, the units at 9 may not, hence 9.
// "1_h" keeps its blank at 1, since the blank character holds a place when put in. "24-01-05"
// moves to the right as "__24", so the year is already missing its digit at 0. A date without a
// time is first missing 12, the units of the hour, as the tens at 11 are optional.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskEngineRequired,
    testing::Values(RequiredCase{kLength, "1h 5m 3s", 11}, RequiredCase{kLength, "00h 00m 00s", 11},
                    RequiredCase{kLength, "", 1}, RequiredCase{kLength, "1_h 5m 3s", 1},
                    RequiredCase{kLength, "1h 5m", 9},
                    RequiredCase{kBegin, "2024-01-05 09:03:07", 19},
                    RequiredCase{kBegin, "2024-1-5 9:03:07", 19},
                    RequiredCase{kBegin, "2024-01-05", 12},
                    RequiredCase{kBegin, "24-01-05 09:03:07", 0}, RequiredCase{kBegin, "", 0}));

// Edit steps: '\b' is Backspace, '\x01' Delete, anything else is typed.
constexpr char kBack = '\b';
constexpr char kDel = '\x01';

struct EditCase {
    const char* name;
    const char* mask;
    char timeSeparator;
    std::string initial;
    std::size_t cursor;
    std::string steps;
    std::string shown;
    std::size_t cursorAfter;
    // Counts the steps for which the engine returned false. A refused step leaves the text and the
    // cursor as they were, and the steps after it still run.
    int refused;
};

void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class MaskEngineEdit : public testing::TestWithParam<EditCase> {};

// Unlike SetText, typing does not move digits to the right of their field: "1h 5m 3s" typed into
// an empty field shows "1_h 5_m 3_s".
TEST_P(MaskEngineEdit, TypesOverwritesAndSkipsLiterals) {
    const EditCase& c = GetParam();
    MaskEngine engine(c.mask, c.timeSeparator);
    engine.SetText(c.initial);
    std::size_t cursor = c.cursor;
    int refused = 0;
    for (char step : c.steps) {
        // The engine moves the cursor it is given, so each step starts where the one before it
        // ended.
        bool done = step == kBack  ? engine.Backspace(cursor)
                    : step == kDel ? engine.Delete(cursor)
                                   : engine.Type(cursor, step);
        if (!done) ++refused;
    }
    EXPECT_EQ(engine.DisplayText(), c.shown);
    EXPECT_EQ(cursor, c.cursorAfter);
    EXPECT_EQ(refused, c.refused);
}

// Typing the literal that closes the current field jumps past it: after "1", "h" goes on to the
// minutes, while "m" is refused and the cursor stays at 1. Six digits end at 10, in front of the
// "s"; typing the "s" as well ends at 11. Backspace from 4 passes the space and the "h" and
// empties position 1. Delete at 4 pulls the rest of that field forward, so "30" becomes "0_" and
// the seconds do not move; on the literal at 2 it acts on the same minutes but leaves the cursor
// at 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskEngineEdit,
    testing::Values(
        EditCase{"DigitsOnly", kLength, ':', "", 0, "123045", "12h 30m 45s", 10, 0},
        EditCase{"WithItsLiterals", kLength, ':', "", 0, "12h 30m 45s", "12h 30m 45s", 11, 0},
        EditCase{"ShortPartsJumpToTheNextField", kLength, ':', "", 0, "1h 5m 3s", "1_h 5_m 3_s", 11,
                 0},
        EditCase{"Overwrites", kLength, ':', "12h 30m 45s", 0, "9", "92h 30m 45s", 1, 0},
        EditCase{"OnALiteralGoesToTheNextDigit", kLength, ':', "12h 30m 45s", 2, "7", "12h 70m 45s",
                 5, 0},
        EditCase{"LettersAreRefused", kLength, ':', "12h 30m 45s", 0, "x-", "12h 30m 45s", 0, 2},
        EditCase{"NothingAfterTheEnd", kLength, ':', "12h 30m 45s", 11, "1", "12h 30m 45s", 11, 1},
        EditCase{"AnotherFieldsLiteralIsRefused", kLength, ':', "", 0, "1m", "1_h __m __s", 1, 1},
        EditCase{
            "BackspaceSkipsLiterals", kLength, ':', "12h 30m 45s", 4, {kBack}, "1_h 30m 45s", 1, 0},
        EditCase{
            "BackspaceAtTheStart", kLength, ':', "12h 30m 45s", 0, {kBack}, "12h 30m 45s", 0, 1},
        EditCase{"BackspaceTwice",
                 kLength,
                 ':',
                 "12h 30m 45s",
                 11,
                 {kBack, kBack, kBack},
                 "12h 3_m __s",
                 5,
                 0},
        EditCase{"DeletePullsItsFieldForward",
                 kLength,
                 ':',
                 "12h 30m 45s",
                 4,
                 {kDel},
                 "12h 0_m 45s",
                 4,
                 0},
        EditCase{"DeleteOnALiteral", kLength, ':', "12h 30m 45s", 2, {kDel}, "12h 0_m 45s", 2, 0},
        EditCase{"DeleteAtTheEnd", kLength, ':', "12h 30m 45s", 11, {kDel}, "12h 30m 45s", 11, 1},
        EditCase{"ABeginDigitsOnly", kBegin, ':', "", 0, "20240105093007", "2024-01-05 09:30:07",
                 19, 0},
        EditCase{"ABeginAsWritten", kBegin, ':', "", 0, "2024-1-5 9:03:07", "2024-1_-5_ 9_:03:07",
                 19, 0},
        EditCase{"TheUsersTimeSeparator", kBegin, '.', "2024-01-05", 11, "9.5.",
                 "2024-01-05 9_.5_.__", 17, 0},
        EditCase{"TheOtherSeparatorIsRefused", kBegin, '.', "2024-01-05", 11,
                 "9:", "2024-01-05 9_.__.__", 12, 1}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// A paste: the text is the field's whole value, or the field stays as it was.
struct WholeCase {
    const char* mask;
    char timeSeparator;
    std::string pasted;
    const char* shown;  // nullptr: refused, the field keeps "before"
};

void PrintTo(const WholeCase& c, std::ostream* out) {
    *out << Describe(c.mask, c.pasted);
}

class MaskEngineWhole : public testing::TestWithParam<WholeCase> {};

// SetWholeText must not lose or shift anything: "123h 0m 0s" is refused here, where SetText would
// keep 23 hours, and the mask with three hour positions takes it. Blanks around the text are
// dropped, but the literals within it must match the mask one for one.
TEST_P(MaskEngineWhole, FillsTheFieldOrLeavesIt) {
    const WholeCase& c = GetParam();
    MaskEngine engine(c.mask, c.timeSeparator);
    std::size_t cursor = 0;
    // A digit already in the field makes the outcome visible: after a refusal it is still there,
    // and after a success none of it may be left.
    engine.Type(cursor, '4');  // something to be kept, or replaced
    const MaskEngine before = engine;
    const bool taken = engine.SetWholeText(c.pasted);
    EXPECT_EQ(taken, c.shown != nullptr);
    if (c.shown) {
        EXPECT_EQ(engine.DisplayText(), c.shown);
    } else {
        // Compares the whole engine and not just the text shown, so a half-finished paste would be
        // noticed.
        EXPECT_TRUE(engine == before) << engine.DisplayText();
    }
}

// A part may be shorter than its field, or empty as in "h m s", as long as the literals are there.
// "2h5m3s" lacks the spaces and "2h  5m 3s" has one too many, so both are refused, as is a date
// that comes without its time. The time separator is the one given to the engine: with '.', a time
// written with ":" is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskEngineWhole,
    testing::Values(
        WholeCase{kLength, ':', "2h 5m 3s", "_2h _5m _3s"},
        WholeCase{kLength, ':', "12h 30m 45s", "12h 30m 45s"},
        WholeCase{kLength, ':', "00h 00m 00s", "00h 00m 00s"},
        // As the field shows it, and with the blanks a copied line brings.
        WholeCase{kLength, ':', "_2h _5m _3s", "_2h _5m _3s"},
        WholeCase{kLength, ':', "  2h 5m 3s\r\n", "_2h _5m _3s"},
        WholeCase{kLength, ':', "h m s", "__h __m __s"},
        // Anything that is not the whole value: the field stays.
        WholeCase{kLength, ':', "5", nullptr}, WholeCase{kLength, ':', "", nullptr},
        WholeCase{kLength, ':', "2h 5m", nullptr}, WholeCase{kLength, ':', "2h 5m 3s 4", nullptr},
        WholeCase{kLength, ':', "2h5m3s", nullptr}, WholeCase{kLength, ':', "2:05:03", nullptr},
        WholeCase{kLength, ':', "123h 0m 0s", nullptr},  // never a shortened length
        WholeCase{kLength, ':', "2h 5m 3x", nullptr}, WholeCase{kLength, ':', "-2h 5m 3s", nullptr},
        WholeCase{kLength, ':', "2 h 5m 3s", nullptr},
        WholeCase{kLength, ':', "2h  5m 3s", nullptr},
        WholeCase{"!990h 90m 90s;1;_", ':', "123h 0m 0s", "123h _0m _0s"},
        // Begins in the field's form, the user's time separator included.
        WholeCase{kBegin, ':', "2024-01-05 09:03:07", "2024-01-05 09:03:07"},
        WholeCase{kBegin, ':', "2024-1-5 9:03:07", "2024-_1-_5 _9:03:07"},
        WholeCase{kBegin, '.', "2024-01-05 09.03.07", "2024-01-05 09.03.07"},
        WholeCase{kBegin, '.', "2024-01-05 09:03:07", nullptr},
        WholeCase{kBegin, ':', "2024-01-05", nullptr},
        WholeCase{kBegin, ':', "05/01/2024 09:03:07", nullptr},
        WholeCase{kBegin, ':', "20245-01-05 09:03:07", nullptr},
        WholeCase{kBegin, ':', "2024-01-05T09:03:07", nullptr},
        // Without "!" the parts go to the front; literals before the first field.
        WholeCase{"90-90;1;_", ':', "5-7", "5_-7_"}, WholeCase{"!(90)", ':', "(5)", "(_5)"},
        WholeCase{"!(90)", ':', "5)", nullptr}));

TEST(MaskEngine, CopyLeavesOutTheEmptyPositions) {
    MaskEngine engine(kLength);
    engine.SetText("2h 5m 3s");
    EXPECT_EQ(engine.CopyText(0, engine.Size()), "2h 5m 3s");
    // The range is counted in positions of the field, its end not included. The field shows "_2h
    // _5m _3s", so 4 to 6 covers "_5" and gives "5", while 0 to 1 covers a single blank and gives
    // nothing.
    EXPECT_EQ(engine.CopyText(4, 6), "5");
    EXPECT_EQ(engine.CopyText(0, 1), "");
    // An end past the last position is cut back to the size.
    EXPECT_EQ(engine.CopyText(8, 100), "3s");
    MaskEngine back(kLength);
    // The copied text leaves out the blanks but keeps the literals, and that is enough for a paste
    // to find each field again and align it as before.
    EXPECT_TRUE(back.SetWholeText(engine.CopyText(0, engine.Size())));
    EXPECT_TRUE(back == engine);

    MaskEngine begin(kBegin);
    begin.SetText("2024-01-05");
    // Literals are copied even between empty fields. Without the two colons the text would be no
    // whole value, and the paste below would be refused.
    EXPECT_EQ(begin.CopyText(0, begin.Size()), "2024-01-05 ::");
    MaskEngine beginBack(kBegin);
    EXPECT_TRUE(beginBack.SetWholeText(begin.CopyText(0, begin.Size())));
    EXPECT_TRUE(beginBack == begin);
}

TEST(MaskEngine, EraseEmptiesOnlyEditPositions) {
    MaskEngine engine(kBegin);
    engine.SetText("2024-01-05 09:03:07");
    // The end is not included: the 4 at position 3 and the hour's tens at 11 go, the 9 at 12
    // stays. The literals in between are passed over.
    engine.Erase(3, 12);
    EXPECT_EQ(engine.DisplayText(), "202_-__-__ _9:03:07");
    // Starts on the second digit of the minutes, so "03" becomes "0_"; the end far beyond the mask
    // is harmless.
    engine.Erase(15, 1000);
    EXPECT_EQ(engine.DisplayText(), "202_-__-__ _9:0_:__");
}

// Whatever the field holds, putting its text back in gives the same field: Esc and
// re-showing depend on it.
TEST(MaskEngine, TextReadOutGoesBackInUnchanged) {
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const char* mask : {kBegin, kLength, "90-90;1;_"}) {
        MaskEngine engine(mask);
        // The engine is not cleared between rounds; each one changes what the last left behind.
        for (int round = 0; round < 500; ++round) {
            for (std::size_t pos = 0; pos < engine.Size(); ++pos) {
                // Type moves the cursor it is given, so it gets a copy and the loop still visits
                // each position.
                std::size_t cursor = pos;
                // About a third of the positions are emptied, which leaves gaps on either side of
                // a digit. On a literal Erase does nothing, and Type fills the next digit
                // position, which has its own turn afterwards.
                if (random() % 3 == 0) {
                    engine.Erase(pos, pos + 1);
                } else {
                    engine.Type(cursor, static_cast<char>('0' + random() % 10));
                }
            }
            MaskEngine copy(mask);
            // Text gives each empty position as a space, so the parts come back at full width and
            // the alignment cannot shift them: "1_h" is read as "1 h" and goes back in as "1_h",
            // not "_1h".
            copy.SetText(engine.Text());
            ASSERT_EQ(copy.DisplayText(), engine.DisplayText()) << mask;
        }
    }
}

}  // namespace
}  // namespace vel
