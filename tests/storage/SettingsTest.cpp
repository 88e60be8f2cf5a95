/*
 * Holds the settings file to the raw bytes of TSettings: a file is one record, read over the
 * caller's record and written back whole. The record tests use TSettings alone, while the store
 * tests run SettingsStore on a FaultyFileSystem in a temporary folder and look at the file through
 * dir_. Most reading tests start from Sentinel, so a byte that was not read can be told from one
 * that was. The writing tests check that bytes nobody changed survive a save and that a failed
 * save leaves the earlier file whole.
 */
#include "storage/Settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "tests/support/FaultInjectionFileSystem.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// The size cases below put the border between a short file and a whole record at 116 bytes, so a
// change to the layout of TSettings shows up there.
constexpr std::size_t kSize = sizeof(TSettings);

// Copies the whole object as it lies in memory, so comparisons cover the filler bytes too, which a
// field by field check would miss.
std::string Bytes(const TSettings& settings) {
    return std::string(reinterpret_cast<const char*>(&settings), kSize);
}

// Needs at least kSize bytes, as the copy does not look at the length of the string.
TSettings FromBytes(const std::string& bytes) {
    TSettings settings;
    std::memcpy(&settings, bytes.data(), kSize);
    return settings;
}

// The caller owns and seeds the generator, so a failing run can be repeated with the same bytes,
// and successive calls carry on the same sequence.
std::string RandomBytes(std::mt19937& random, std::size_t count) {
    std::string bytes(count, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// A record whose every byte is set, so that any byte a read leaves alone shows.
TSettings Sentinel() {
    return FromBytes(std::string(kSize, '\xEE'));
}

// No entry is ever written by these tests unless they ask for it.
class NullAutostart final : public AutostartStore {
public:
    void SetEntry(const std::string&, const std::string&, const std::string&) override {}
    void RemoveEntry(const std::string&) override {}
};

// Order of declaration matters: store_ is built from the members above it and destroyed before
// them. Faults set on fs_ later, in a test body, still reach the store.
class SettingsStoreTest : public ::testing::Test {
protected:
    std::string Path() const { return dir_.File("settings"); }

    TempDir dir_;
    test::FaultyFileSystem fs_;
    NullAutostart autostart_;
    SettingsStore store_{fs_, dir_.Path(), autostart_, "/opt/veltrum/veltrum"};
};

// --- the record --------------------------------------------------------------------------

TEST(SettingsRecordTest, DefaultsHaveTheDocumentedBytes) {
    // Starting from zeros means that any byte not set below, fillers included, must be zero in a
    // default record.
    std::string expected(kSize, '\0');
    for (std::size_t i = 104; i < 112; ++i) expected[i] = '\xFF';  // left and top: -1
    expected[113] = 1;                                             // prompt on exit
    EXPECT_EQ(Bytes(TSettings{}), expected);
}

// The length byte can hold up to 255 but the name field has only 100 bytes. Every byte of the
// record is 'n', so reading past the field would give a longer string instead of passing
// unnoticed: a length of 200 must still give 100 letters.
TEST(SettingsRecordTest, StoredLengthAboveTheFieldReadsOnlyTheField) {
    TSettings settings = FromBytes(std::string(kSize, 'n'));
    for (int length : {101, 200, 255}) {
        settings.LastProjectLength = static_cast<std::uint8_t>(length);
        EXPECT_EQ(settings.LastProject(), std::string(100, 'n')) << length;
    }
}

TEST(SettingsRecordTest, LongNamesAreCutToWholeCharacters) {
    const std::string euro = "\xE2\x82\xAC";      // 3 bytes
    const std::string eAcute = "\xC3\xA9";        // 2 bytes
    const std::string face = "\xF0\x9F\x98\x80";  // 4 bytes
    struct Case {
        const char* label;
        std::string name;
        std::string stored;
    };
    // The limit is 100 bytes, not characters. With 98 letters and a 3-byte sign the name is at
    // least 101 bytes and the cut would fall inside the sign, so the whole sign goes and 98 bytes
    // stay. With 96 letters and a 4-byte sign it ends exactly at 100 and is kept. A run of
    // continuation bytes has no character start to go back to, and is cut at 100 rather than
    // emptied.
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"short", "Project", "Project"},
        {"exactly 100", std::string(100, 'a'), std::string(100, 'a')},
        {"101 ASCII", std::string(101, 'b'), std::string(100, 'b')},
        {"2-byte letter across the limit", std::string(99, 'c') + eAcute, std::string(99, 'c')},
        {"3-byte letter across the limit", std::string(98, 'd') + euro + "x", std::string(98, 'd')},
        {"4-byte letter across the limit", std::string(97, 'e') + face, std::string(97, 'e')},
        {"4-byte letter ending at the limit", std::string(96, 'f') + face + "g",
         std::string(96, 'f') + face},
        {"not UTF-8", std::string(120, '\x80'), std::string(100, '\x80')},
    };
    for (const Case& c : cases) {
        TSettings settings;
        settings.SetLastProject(c.name);
        EXPECT_EQ(settings.LastProject(), c.stored) << c.label;
        EXPECT_EQ(settings.LastProjectLength, c.stored.size()) << c.label;
    }
}

// Setting a name overwrites only its own bytes. After 60 letters and then "short", bytes 5 to 59
// of the field still hold 55 old letters, and the last 40 are still the zeros of a default record.
TEST(SettingsRecordTest, ShorterNameKeepsTheBytesBeyondIt) {
    TSettings settings;
    settings.SetLastProject(std::string(60, 'L'));
    settings.SetLastProject("short");
    EXPECT_EQ(settings.LastProject(), "short");
    EXPECT_EQ(std::string(settings.LastProjectChars + 5, 55), std::string(55, 'L'));
    EXPECT_EQ(std::string(settings.LastProjectChars + 60, 40), std::string(40, '\0'));
}

// --- reading -----------------------------------------------------------------------------

TEST_F(SettingsStoreTest, WithoutAFileTheDefaultsApply) {
    // Starting from a record with no default in it shows that the read fills in every byte, and
    // does not merely leave the caller's values alone.
    TSettings settings = Sentinel();
    store_.ReadSettings(settings);
    EXPECT_EQ(Bytes(settings), Bytes(TSettings{}));
}

// For reading, a folder of that name counts as no file and gives the defaults. Writing is stricter
// and fails, as FolderNamedSettingsIsNotReplaced checks.
TEST_F(SettingsStoreTest, AFolderNamedSettingsIsNoSettingsFile) {
    fs::create_directory(Path());
    TSettings settings = Sentinel();
    store_.ReadSettings(settings);
    EXPECT_EQ(Bytes(settings), Bytes(TSettings{}));
}

// An error is expected for any size below one record. That includes an existing file of 0 bytes,
// which is not treated like a missing one.
struct SizeCase {
    std::size_t fileSize;
    bool readError;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.fileSize << " bytes";
}

class SettingsFileSizeTest : public SettingsStoreTest,
                             public ::testing::WithParamInterface<SizeCase> {};

// A short file fills the start of the record and leaves the rest as it was.
TEST_P(SettingsFileSizeTest, ReadsAtMostOneRecord) {
    const SizeCase& c = GetParam();
    // Seeding with the size gives each case its own bytes, the same on every run.
    std::mt19937 random(static_cast<unsigned>(c.fileSize));
    const std::string file = RandomBytes(random, c.fileSize);
    dir_.Write("settings", file);

    TSettings settings = Sentinel();
    if (c.readError) {
        try {
            store_.ReadSettings(settings);
            ADD_FAILURE() << "no error for " << c.fileSize << " bytes";
        } catch (const EReadError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
    } else {
        store_.ReadSettings(settings);
    }
    // For 115 bytes the first 115 come from the file and one sentinel byte remains, even though
    // the read threw. For 4096 bytes the record is full at 116 and the remainder compared below is
    // empty.
    const std::size_t read = std::min(c.fileSize, kSize);
    const std::string bytes = Bytes(settings);
    EXPECT_EQ(bytes.substr(0, read), file.substr(0, read));
    EXPECT_EQ(bytes.substr(read), std::string(kSize - read, '\xEE'));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SettingsFileSizeTest,
                         ::testing::Values(SizeCase{0, true}, SizeCase{1, true},
                                           SizeCase{115, true}, SizeCase{116, false},
                                           SizeCase{117, false}, SizeCase{4096, false}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return "Bytes" + std::to_string(info.param.fileSize);
                         });

// A length byte of 255 is tolerated on reading but not passed on: the save writes 100 in its place
// and leaves the other 115 bytes as they were.
TEST_F(SettingsStoreTest, DamagedNameLengthReadsAndWritesNoMoreThanTheField) {
    std::string file(kSize, 'z');
    file[0] = '\xFF';
    dir_.Write("settings", file);
    TSettings settings;
    store_.ReadSettings(settings);
    EXPECT_EQ(settings.LastProject(), std::string(100, 'z'));

    store_.WriteSettings(settings);
    std::string expected = file;
    expected[0] = 100;
    EXPECT_EQ(dir_.Read("settings"), expected);
}

// Another program that holds the file locked keeps it from being read or replaced.
TEST_F(SettingsStoreTest, LockedFileCannotBeOpenedOrReplaced) {
    const std::string original(kSize, '\x07');
    dir_.Write("settings", original);
    // Kept in an optional so that the hold can be ended in the middle of the test, before the file
    // is read back.
    std::optional<test::HeldFile> held(std::in_place, Path());

    TSettings settings = Sentinel();
    try {
        store_.ReadSettings(settings);
        ADD_FAILURE() << "read a locked file";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.what(), "Cannot open file " + Path());
    }
    // A failed open must not fall back to the defaults, or a later save could replace the user's
    // settings with them.
    EXPECT_EQ(Bytes(settings), Bytes(Sentinel()));

    try {
        store_.WriteSettings(TSettings{});
        ADD_FAILURE() << "replaced a locked file";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.what(), "Cannot create file " + Path());
    }
    held.reset();
    EXPECT_EQ(dir_.Read("settings"), original);
}

// The target is exactly one record long, so the read can't fail merely because of its size; the
// refusal has to come from the link itself.
TEST_F(SettingsStoreTest, LinkNamedSettingsIsNeitherReadNorWrittenThrough) {
    TempDir outside;
    const std::string target(kSize, '\x11');
    outside.Write("target", target);
    fs::create_symlink(outside.File("target"), Path());

    TSettings settings = Sentinel();
    EXPECT_THROW(store_.ReadSettings(settings), EFOpenError);
    EXPECT_EQ(Bytes(settings), Bytes(Sentinel()));
    EXPECT_THROW(store_.WriteSettings(TSettings{}), EFCreateError);
    EXPECT_EQ(outside.Read("target"), target);
}

// --- writing -----------------------------------------------------------------------------

TEST_F(SettingsStoreTest, RecordReadAndWrittenBackIsByteIdentical) {
    std::mt19937 random(116);
    for (int round = 0; round < 20; ++round) {
        std::string file = RandomBytes(random, kSize);
        // The remainder is 0 to 100. A greater length would be written back as 100, and the files
        // would then differ for a reason this test is not about.
        file[0] = static_cast<char>(random() % 101);  // a length this program could write
        dir_.Write("settings", file);
        TSettings settings;
        store_.ReadSettings(settings);
        store_.WriteSettings(settings);
        ASSERT_EQ(dir_.Read("settings"), file) << "round " << round;
    }
}

// The old name is 80 bytes and the new one 6, so the length byte and bytes 1 to 6 change. Bytes 7
// to 103 must keep what the file held, and so must those from 113 on. Bytes 104 to 112 are left
// out of the raw comparison, and the position and AllSessions are checked through the record
// instead.
TEST_F(SettingsStoreTest, SavingANewNameKeepsFillersAndBytesAfterTheName) {
    std::mt19937 random(7);
    std::string file = RandomBytes(random, kSize);
    file[0] = 80;
    dir_.Write("settings", file);

    TSettings settings;
    store_.ReadSettings(settings);
    settings.SetLastProject("Garden");
    settings.WindowLeft = 12;
    settings.WindowTop = -30;
    settings.AllSessions = 1;
    store_.WriteSettings(settings);

    const std::string written = dir_.Read("settings");
    ASSERT_EQ(written.size(), kSize);
    EXPECT_EQ(written[0], 6);
    EXPECT_EQ(written.substr(1, 6), "Garden");
    EXPECT_EQ(written.substr(7, 97), file.substr(7, 97));  // the old name's tail and the filler
    EXPECT_EQ(written.substr(113), file.substr(113));      // the options and the last filler
    const TSettings back = FromBytes(written);
    EXPECT_EQ(back.WindowLeft, 12);
    EXPECT_EQ(back.WindowTop, -30);
    EXPECT_EQ(back.AllSessions, 1);
}

TEST_F(SettingsStoreTest, WriteMakesTheFileWhenNoneExists) {
    TSettings settings;
    settings.SetLastProject("p");
    store_.WriteSettings(settings);
    EXPECT_EQ(dir_.Read("settings"), Bytes(settings));
    // No temporary file of any name stays beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// A budget of -1 is used where no write limit is wanted. A budget of 50 stops a 116-byte record
// part way, the case in which writing straight into the old file would damage it.
struct WriteFault {
    const char* label;
    bool failCreates;
    long long writeBudget;
    std::string message;  // "" when it names the file: "Cannot create file <path>"
};
void PrintTo(const WriteFault& c, std::ostream* os) {
    *os << c.label;
}

class SettingsWriteFaultTest : public SettingsStoreTest,
                               public ::testing::WithParamInterface<WriteFault> {};

// The old file is filled with a byte that a default record does not contain, so even a partly
// replaced file would be noticed.
TEST_P(SettingsWriteFaultTest, FailedWriteKeepsTheOldFile) {
    const WriteFault& c = GetParam();
    const std::string original(kSize, '\x42');
    dir_.Write("settings", original);
    fs_.FailCreates = c.failCreates;
    fs_.WriteBudget = c.writeBudget;
    try {
        store_.WriteSettings(TSettings{});
        ADD_FAILURE() << "write reported as done";
    } catch (const Exception& e) {
        // The path is new for each temporary folder and can't stand in the table, so an empty
        // message means that the text is built here. Catching the base type lets one body serve
        // both kinds of error.
        EXPECT_EQ(e.what(), c.message.empty() ? "Cannot create file " + Path() : c.message);
    }
    EXPECT_EQ(dir_.Read("settings"), original);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsWriteFaultTest,
    ::testing::Values(WriteFault{"CannotCreate", true, -1, ""},
                      WriteFault{"DiskFullAtOnce", false, 0, "Stream write error"},
                      WriteFault{"DiskFullPartWay", false, 50, "Stream write error"}),
    [](const ::testing::TestParamInfo<WriteFault>& info) { return info.param.label; });

TEST_F(SettingsStoreTest, FolderNamedSettingsIsNotReplaced) {
    fs::create_directory(Path());
    EXPECT_THROW(store_.WriteSettings(TSettings{}), EFCreateError);
    EXPECT_TRUE(fs::is_directory(Path()));
}

// Uses a store of its own, since the fixture's folder exists. The message has to name the full
// path of the file that could not be made.
TEST_F(SettingsStoreTest, MissingAppDirCannotBeWritten) {
    SettingsStore store(fs_, dir_.File("gone/"), autostart_, "/x");
    try {
        store.WriteSettings(TSettings{});
        ADD_FAILURE() << "wrote into a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.what(), "Cannot create file " + dir_.File("gone/settings"));
    }
}

}  // namespace
// Has its own store because the disk must be one that can forget what was not synced. Replacing an
// existing file of 'o' bytes means that both a lost write and a return to the old contents would
// fail the comparison.
TEST(SettingsPowerCutTest, WrittenSettingsSurviveAPowerCut) {
    TempDir dir;
    dir.Write("settings", std::string(kSize, 'o'));
    test::FaultInjectionFileSystem disk(DefaultFileSystem());
    NullAutostart autostart;
    SettingsStore store(disk, dir.Path(), autostart, "/opt/veltrum/veltrum");
    TSettings settings;
    settings.SetLastProject("Work");
    settings.WindowLeft = 120;
    store.WriteSettings(settings);
    disk.DropUnsyncedData();
    EXPECT_EQ(dir.Read("settings"), Bytes(settings));
}

}  // namespace vel
