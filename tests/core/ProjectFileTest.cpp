#include "core/ProjectFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "tests/core/CoreTestSupport.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::RecordBytes;
using test::TempDir;

TEST(ProjectFileNameTest, JoinsWithoutChange) {
    // The extension is appended even to a name that already ends in one, and spaces and dots stay.
    EXPECT_EQ(ProjectFileName("/data/", "Work"), "/data/Work.velp");
    EXPECT_EQ(ProjectFileName("/data/", " Work. "), "/data/ Work. .velp");
    EXPECT_EQ(ProjectFileName("/data/", "Name.VELP"), "/data/Name.VELP.velp");
}

TEST(ProjectFileNameTest, NamesTheFolderCannotHoldAreNotUsable) {
    struct Case {
        std::string name;
        bool usable;
    };
    // A slash or a NUL byte rules a name out. The length limit counts the extension: 250 + 5 = 255
    // bytes fit, 251 + 5 do not.
    const std::vector<Case> cases = {
        {"Work", true},
        {"..", true},  // "...velp" still lies in the folder
        {"a b {c} \\ é", true},
        {"../outside", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {std::string("a\0b", 3), false},
        {std::string("\0", 1), false},
        // With ".velp" the file name may have 255 bytes.
        {std::string(250, 'x'), true},
        {std::string(251, 'x'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUsableProjectName(c.name), c.usable) << c.name;
    }
}

TEST(SessionCodingTest, RecordsAreLittleEndianBeginThenLength) {
    const std::vector<TSession> sessions = {{46000.5, 1.0 / 24}, {-2.25, 0}, {1e300, -0.0}};
    const std::string bytes = EncodeSessions(sessions);
    EXPECT_EQ(bytes, RecordBytes(sessions));
    // 1.0 as binary64 is 3F F0 00 .. 00; little-endian puts 0xF0 0x3F last.
    EXPECT_EQ(EncodeSessions(std::vector<TSession>{{1.0, 0}}).substr(0, 8),
              std::string("\0\0\0\0\0\0\xF0\x3F", 8));
    EXPECT_EQ(EncodeSessions({}), "");
}

TEST(SessionCodingTest, DecodeDropsTheBytesOfAPartialRecord) {
    const std::vector<TSession> two = {{1, 2}, {3, 4}};
    const std::string whole = RecordBytes(two);
    // From none to one byte short of a record is left over after two whole ones; the leftover must
    // neither add a session nor disturb the two.
    for (std::size_t extra = 0; extra < kRecordSize; ++extra) {
        const std::string bytes = whole + std::string(extra, '\x7f');
        const std::vector<TSession> decoded = DecodeSessions(bytes);
        ASSERT_EQ(decoded.size(), 2u) << extra;
        EXPECT_EQ(EncodeSessions(decoded), whole) << extra;
    }
    EXPECT_TRUE(DecodeSessions(std::string(15, 'x')).empty());
}

TEST(SessionCodingTest, DecodeReadsRecordsThatAreNotAligned) {
    // Bytes can come from anywhere in a buffer; the sanitizer build flags a misaligned read.
    const std::vector<TSession> two = {{1, 2}, {3, 4}};
    // The leading byte puts the records at an odd offset. The string needs a name of its own
    // because the view passed below points into it.
    const std::string shifted = "x" + RecordBytes(two);
    const std::vector<TSession> decoded = DecodeSessions(std::string_view(shifted).substr(1));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(EncodeSessions(decoded), RecordBytes(two));
}

TEST(SessionCodingTest, AnyBytesSurviveDecodeAndEncode) {
    // Not a project at all: text, NaN patterns, all byte values. Nothing is lost
    // or normalised on the way through memory.
    std::string bytes = "This is not a project file.\n";
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    bytes += std::string("\x01\x00\x00\x00\x00\x00\xF0\x7F", 8);  // a signalling NaN
    bytes.resize(bytes.size() / kRecordSize * kRecordSize);
    EXPECT_EQ(EncodeSessions(DecodeSessions(bytes)), bytes);
}

class ResolveProjectFileTest : public testing::Test {
protected:
    TempDir dir_;
    NativeFileSystem fs_;
};

// Some cases put names that differ just in case side by side, so the temporary folder must be on a
// case-sensitive file system. With no match the plain ".velp" path comes back, ready for a new
// file.
TEST_F(ResolveProjectFileTest, PicksTheSpellingOfTheExtensionThatExists) {
    struct Case {
        std::vector<std::string> files;
        std::string name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, "Work", "Work.velp"},
        {{"Work.velp"}, "Work", "Work.velp"},
        {{"Work.VELP"}, "Work", "Work.VELP"},
        {{"Work.Velp", "Work.VELP"}, "Work", "Work.VELP"},  // the same one every time
        {{"Work.VELP", "Work.velp"}, "Work", "Work.velp"},  // the exact spelling first
        {{"work.VELP"}, "Work", "Work.velp"},               // the name's own case counts
        {{"Work.VELPX", "Work.VEL"}, "Work", "Work.velp"},
        {{"Work.VELP"}, "../Work", "../Work.velp"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, since files left by an earlier one would change which
        // spelling is found.
        TempDir dir;
        for (const std::string& f : c.files) dir.Write(f, "");
        EXPECT_EQ(ResolveProjectFile(fs_, dir.Path(), c.name), dir.File(c.expected)) << c.name;
    }
}

TEST_F(ResolveProjectFileTest, AFolderWithTheOtherSpellingIsNotTaken) {
    // Only the type of the entry differs from the case above where "Work.VELP" is picked.
    std::filesystem::create_directory(dir_.File("Work.VELP"));
    EXPECT_EQ(ResolveProjectFile(fs_, dir_.Path(), "Work"), dir_.File("Work.velp"));
}

}  // namespace
}  // namespace vel
