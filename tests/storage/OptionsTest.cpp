/*
 * Checks how option text is parsed and written, then how OptionsStore keeps it in options.ini.
 * Table rows go through ParseOptions and are compared as whole TOptions values, so each row also
 * pins the fields its text leaves out. The store tests put a FaultyFileSystem below the store and
 * switch single failures on and off. Reading then falls back to the defaults, while a failed write
 * throws and leaves the earlier file as it was.
 */
#include "storage/Options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/Errors.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

struct ParseCase {
    const char* Name;
    std::string Text;
    TOptions Expected;
};

// GoogleTest picks this up by argument lookup when it prints a parameter, so a failing row shows
// its name and not a dump of its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.Name;
}

// Stands before kParseCases because its rows copy it, and the globals of one file are initialized
// from top to bottom.
const TOptions kDefaults{};

// Starts from the defaults, so name and shared folder stay as a fresh TOptions has them.
TOptions Away(bool ask, int minutes) {
    TOptions options;
    options.AskWhenAway = ask;
    options.AwayMinutes = minutes;
    return options;
}

TOptions Shared(std::string folder, std::string machine, std::string label) {
    TOptions options;
    options.SharedFolder = std::move(folder);
    options.MachineId = std::move(machine);
    options.MachineLabel = std::move(label);
    return options;
}

// A value that is malformed or out of range leaves its field at the default and is not clamped:
// 1441 minutes give 10, not 1440. Blanks are cut at the ends of a value but kept inside, as "Ada
// Example" shows. The garbage row passes its length, 13, because its text begins with NUL and
// would otherwise be empty. The machine id row opens [Shared] three times, and none of its ids is
// accepted: upper case, too short, a path.
const ParseCase kParseCases[] = {
    {"empty", "", kDefaults},
    {"as written", "[Away]\nAskWhenAway=0\nAwayMinutes=25\n", Away(false, 25)},
    {"CR LF and blanks", "  [ Away ]\r\n AskWhenAway = 0 \r\nAwayMinutes\t=\t3\r\n",
     Away(false, 3)},
    {"comments and unknown keys", "# mine\n;x\n[Away]\nColour=red\nAwayMinutes=7", Away(true, 7)},
    {"keys outside their section", "AskWhenAway=0\nAwayMinutes=5\n[Other]\nAwayMinutes=6\n",
     kDefaults},
    {"the last of two wins", "[Away]\nAwayMinutes=5\nAwayMinutes=6\n", Away(true, 6)},
    {"one minute, the least", "[Away]\nAwayMinutes=1\n", Away(true, 1)},
    {"a day, the most", "[Away]\nAwayMinutes=1440\n", Away(true, 1440)},
    {"zero minutes", "[Away]\nAwayMinutes=0\n", kDefaults},
    {"more than a day", "[Away]\nAwayMinutes=1441\n", kDefaults},
    {"negative", "[Away]\nAwayMinutes=-5\n", kDefaults},
    {"not a plain number", "[Away]\nAwayMinutes=5m\nAskWhenAway=yes\n", kDefaults},
    {"a number beyond int", "[Away]\nAwayMinutes=99999999999999999999\n", kDefaults},
    {"a flag other than 0 or 1", "[Away]\nAskWhenAway=2\n", kDefaults},
    {"a bad value leaves the good one", "[Away]\nAskWhenAway=0\nAwayMinutes=x\n", Away(false, 10)},
    {"an unclosed section", "[Away\nAwayMinutes=5\n", kDefaults},
    {"binary garbage", std::string("\0\xff[Away]\x01=\n\xfe\xfe", 13), kDefaults},
    {"no newline at the end", "[Away]\nAwayMinutes=12", Away(true, 12)},
    {"a name",
     "[Away]\nAwayMinutes=12\n[Timesheet]\nName = Ada  Example \n",
     {true, 12, "Ada  Example"}},
    {"a name outside its section", "Name=Ada\n[Away]\nName=Bea\n", kDefaults},
    {"a name too long", "[Timesheet]\nName=" + std::string(201, 'a') + "\n", kDefaults},
    {"a name of UTF-8", "[Timesheet]\nName=Zoë 東京\n", {true, 10, "Zoë 東京"}},
    {"a shared folder",
     "[Shared]\nFolder= /mnt/sync/time \nMachine=0123456789abcdef\nLabel=office\n",
     Shared("/mnt/sync/time", "0123456789abcdef", "office")},
    {"a machine id of the wrong shape",
     "[Shared]\nMachine=0123456789ABCDEF\n[Shared]\nMachine=12ab\n[Shared]\nMachine=../x\n",
     kDefaults},
    {"away keys in the shared section", "[Shared]\nAwayMinutes=5\n", kDefaults},
};

class ParseOptionsCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseOptionsCases, ReadsWhatItUnderstands) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseOptions(c.Text), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Table, ParseOptionsCases, testing::ValuesIn(kParseCases));

// The numbers are spelled out here because rows that expect kDefaults would silently follow a
// changed default.
TEST(Options, DefaultsAskAfterTenMinutes) {
    EXPECT_TRUE(kDefaults.AskWhenAway);
    EXPECT_EQ(kDefaults.AwayMinutes, 10);
}

// The minutes include 1 and 1440, the two ends of the accepted range, so the limits survive a
// round trip as well.
TEST(Options, TextReadsBackAsWritten) {
    for (const TOptions& options :
         {TOptions{}, Away(false, 1), Away(true, 1440), TOptions{true, 5, "Ada Example"}}) {
        EXPECT_EQ(ParseOptions(FormatOptions(options)), options);
    }
    // With no name and no shared folder set, their sections are not written at all.
    EXPECT_EQ(FormatOptions(Away(false, 25)), "[Away]\nAskWhenAway=0\nAwayMinutes=25\n");
    const TOptions shared = Shared("/home/me/Sync/Veltrum", "00ff00ff00ff00ff", "laptop");
    EXPECT_EQ(ParseOptions(FormatOptions(shared)), shared);
    // A line break in a value would start a key of its own.
    EXPECT_EQ(ParseOptions(FormatOptions(Shared("/a\nMachine=ffffffffffffffff", "", ""))).MachineId,
              "");
}

TEST(Options, MachineIdsAreRandomAndOfTheirShape) {
    const std::string a = MakeMachineId(), b = MakeMachineId();
    EXPECT_TRUE(IsMachineId(a)) << a;
    EXPECT_TRUE(IsMachineId(b)) << b;
    // Catches a generator that returns a constant or starts from the same seed at each call.
    EXPECT_NE(a, b);
}

class OptionsStoreTest : public testing::Test {
protected:
    test::TempDir dir_;
    test::FaultyFileSystem fs_;
    // Built from fs_ and dir_, so it has to be declared after both.
    OptionsStore store_{fs_, dir_.Path()};
};

TEST_F(OptionsStoreTest, LivesBesideTheSettings) {
    EXPECT_EQ(store_.OptionsFileName(), dir_.Path() + "options.ini");
}

TEST_F(OptionsStoreTest, MissingFileGivesTheDefaults) {
    EXPECT_EQ(store_.ReadOptions(), kDefaults);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(dir_.Exists("options.ini"));
}

TEST_F(OptionsStoreTest, WrittenOptionsAreReadBackAndNothingElseIsTouched) {
    // An unrelated neighbour with known bytes, compared again after the save.
    dir_.Write("settings", std::string(116, '\x5a'));
    store_.WriteOptions(Away(false, 42));
    EXPECT_EQ(dir_.Read("options.ini"), "[Away]\nAskWhenAway=0\nAwayMinutes=42\n");
    EXPECT_EQ(store_.ReadOptions(), (Away(false, 42)));
    EXPECT_EQ(dir_.Read("settings"), std::string(116, '\x5a'));
    // Only the two files: the save's temporary file is gone.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2);
}

TEST_F(OptionsStoreTest, AFailedWriteKeepsTheEarlierFileWhole) {
    store_.WriteOptions(Away(true, 30));
    const std::string before = dir_.Read("options.ini");
    // Five bytes do not even cover the first line "[Away]" with its line break, so the save cannot
    // complete.
    fs_.WriteBudget = 5;
    EXPECT_THROW(store_.WriteOptions(Away(false, 5)), EWriteError);
    EXPECT_EQ(dir_.Read("options.ini"), before);
    // The write limit is lifted before creation is made to fail, so the second error has a single
    // cause. The different exception type confirms which step failed.
    fs_.WriteBudget = -1;
    fs_.FailCreates = true;
    EXPECT_THROW(store_.WriteOptions(Away(false, 5)), EFCreateError);
    EXPECT_EQ(dir_.Read("options.ini"), before);
    EXPECT_EQ(store_.ReadOptions(), (Away(true, 30)));
}

TEST_F(OptionsStoreTest, UnreadableOrOddFilesGiveTheDefaults) {
    // Three minutes differ from the default ten, so a result equal to kDefaults can only mean that
    // the file's text was not used. The last read of this part gets 3 again, which shows the file
    // itself was good all along.
    dir_.Write("options.ini", "[Away]\nAwayMinutes=3\n");
    fs_.FailOpens = true;
    EXPECT_EQ(store_.ReadOptions(), kDefaults);
    fs_.FailOpens = false;
    fs_.FailReads = true;
    EXPECT_EQ(store_.ReadOptions(), kDefaults);
    fs_.FailReads = false;
    EXPECT_EQ(store_.ReadOptions(), (Away(true, 3)));

    std::filesystem::remove(dir_.File("options.ini"));
    // A folder under the file's name must also lead to the defaults and not to an exception.
    std::filesystem::create_directory(dir_.File("options.ini"));
    EXPECT_EQ(store_.ReadOptions(), kDefaults);
}

TEST_F(OptionsStoreTest, AHugeFileIsReadOnlyAtItsStart) {
    std::string text = "[Away]\nAwayMinutes=4\n";
    // One line of 1,048,576 "#" characters, a comment to the parser. The section is still [Away]
    // after it and the last of two values wins, so reading the whole file would give 9. The
    // expected 4 proves that reading stops before the second key.
    text.append(1 << 20, '#');
    text += "\nAwayMinutes=9\n";
    dir_.Write("options.ini", text);
    EXPECT_EQ(store_.ReadOptions(), (Away(true, 4)));
}

}  // namespace
}  // namespace vel
