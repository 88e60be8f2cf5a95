// The Win32 file system: share mode 0, attributes, long paths, reparse points.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/WinPath.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::TempDir;

// On failure this returns INVALID_FILE_ATTRIBUTES, which has all bits set, so a mask test on a
// missing path reads as "attribute present".
DWORD Attributes(const std::string& path) {
    return GetFileAttributesW(Win32Path(path).c_str());
}

// Sorted because the order of a listing depends on the file system. The sort goes by byte value,
// so capitals come before small letters.
std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
    std::vector<std::string> names;
    for (const DirEntry& e : entries) names.push_back(e.Name);
    std::sort(names.begin(), names.end());
    return names;
}

class WindowsFileSystemTest : public ::testing::Test {
protected:
    TempDir dir_;
    NativeFileSystem fs_;
};

TEST_F(WindowsFileSystemTest, ReplaceWritesExactlyTheNewBytesAndLeavesNoTemporary) {
    const std::string path = dir_.File("p.velp");
    // The explicit length keeps the zero byte: made from the literal alone, the string would end
    // after \x01.
    fs_.ReplaceContents(path, std::string("\x01\x00\x02", 3));
    EXPECT_EQ(fs_.ReadFile(path), std::string("\x01\x00\x02", 3));
    fs_.ReplaceContents(path, "new");
    EXPECT_EQ(fs_.ReadFile(path), "new");
    // The whole listing is compared, so a temporary left by either save would show up as an extra
    // name.
    EXPECT_EQ(Names(fs_.ListDirectory(dir_.Path())), std::vector<std::string>{"p.velp"});
}

// A second handle on a file this program (or any other) holds open is refused.
TEST_F(WindowsFileSystemTest, FileHeldOpenCannotBeReadOrReplaced) {
    const std::string path = dir_.File("held.velp");
    fs_.ReplaceContents(path, "old");
    {
        // The inner block limits the hold: the read after it expects "old" and would throw like
        // the one here if the file were still held.
        test::HeldFile held(path);
        EXPECT_THROW(fs_.ReadFile(path), EFOpenError);
        EXPECT_THROW(fs_.ReplaceContents(path, "new"), EFCreateError);
    }
    EXPECT_EQ(fs_.ReadFile(path), "old");
    // A refused save has to clean up after itself too, not only a successful one.
    EXPECT_EQ(Names(fs_.ListDirectory(dir_.Path())), std::vector<std::string>{"held.velp"});
}

// A reader that shares everything, as veltrum-report reads, holds the file for a
// few milliseconds: a save or a load landing meanwhile waits for it.
TEST_F(WindowsFileSystemTest, ABriefSharedReadDelaysASaveInsteadOfFailingIt) {
    const std::string path = dir_.File("read.velp");
    fs_.ReplaceContents(path, "old");
    // The order matters: the first round saves "new" and the second expects to read it.
    for (const bool save : {true, false}) {
        // Sharing everything on this side does not help an open with share mode 0, which is
        // refused as long as another reading handle exists.
        const HANDLE reader = CreateFileW(Win32Path(path).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(reader, INVALID_HANDLE_VALUE);
        // The thread takes a copy of the handle and is the one to close it, about 60 ms after it
        // starts, while the save or load below is under way.
        std::thread closer([reader] {
            Sleep(60);
            CloseHandle(reader);
        });
        if (save) {
            EXPECT_NO_THROW(fs_.ReplaceContents(path, "new"));
        } else {
            EXPECT_EQ(fs_.ReadFile(path), "new");
        }
        // Destroying a std::thread that was not joined ends the process. The join also makes sure
        // this round's handle is closed before the next round opens its own.
        closer.join();
    }
    EXPECT_EQ(fs_.ReadFile(path), "new");
    EXPECT_EQ(Names(fs_.ListDirectory(dir_.Path())), std::vector<std::string>{"read.velp"});
}

TEST_F(WindowsFileSystemTest, HiddenAndSystemFilesAreNotListedButExist) {
    for (const char* name : {"hidden.velp", "system.velp", "plain.velp"}) {
        fs_.ReplaceContents(dir_.File(name), "x");
    }
    // Each file gets just one of the two attributes, so hidden and system are each shown to be
    // enough to drop a name from the listing.
    ASSERT_TRUE(
        SetFileAttributesW(Win32Path(dir_.File("hidden.velp")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(
        SetFileAttributesW(Win32Path(dir_.File("system.velp")).c_str(), FILE_ATTRIBUTE_SYSTEM));
    EXPECT_EQ(Names(fs_.ListDirectory(dir_.Path())), std::vector<std::string>{"plain.velp"});
    // The filter belongs to ListDirectory alone; asking for the file by name still finds it.
    EXPECT_TRUE(fs_.FileExists(dir_.File("hidden.velp")));
    EXPECT_TRUE(fs_.FileExists(dir_.File("system.velp")));
}

struct AttributeCase {
    const char* label;
    DWORD attributes;
};
// GoogleTest finds this by argument-dependent lookup and shows the label; without it a failure
// would print the struct's raw bytes.
void PrintTo(const AttributeCase& c, std::ostream* os) {
    *os << c.label;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class KeptAttributesTest : public WindowsFileSystemTest,
                           public ::testing::WithParamInterface<AttributeCase> {};

// The POSIX side keeps the mode across a save; here the attributes stay.
TEST_P(KeptAttributesTest, ASaveKeepsTheAttributesOfTheOldFile) {
    const DWORD kept = GetParam().attributes;
    for (const char* name : {"settings", "p.velp"}) {
        const std::string path = dir_.File(name);
        fs_.ReplaceContents(path, "old");
        ASSERT_TRUE(SetFileAttributesW(Win32Path(path).c_str(), kept));
        // A successful SetFileAttributesW does not prove the attribute was stored, so it is read
        // back before the save is blamed for losing it.
        if ((Attributes(path) & kept) != kept) {
            GTEST_SKIP() << "this file system does not store the attribute (wine keeps "
                            "only some)";
        }
        fs_.ReplaceContents(path, "new");
        EXPECT_EQ(fs_.ReadFile(path), "new") << name;
        // Only these three bits are compared, since others may change with a save. For
        // HiddenSystem both sides are 2 | 4 = 6; for Archive the right side is 0, so the save must
        // not add any of the three.
        EXPECT_EQ(Attributes(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED),
                  kept & ~FILE_ATTRIBUTE_ARCHIVE)
            << name;
        // Here the old file got its attributes from the previous save rather than from
        // SetFileAttributesW, and must still be replaceable.
        fs_.ReplaceContents(path, "again");
        EXPECT_EQ(fs_.ReadFile(path), "again") << name;
    }
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Attributes, KeptAttributesTest,
    ::testing::Values(AttributeCase{"Hidden", FILE_ATTRIBUTE_HIDDEN},
                      AttributeCase{"System", FILE_ATTRIBUTE_SYSTEM},
                      AttributeCase{"HiddenSystem", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
                      AttributeCase{"NotIndexed", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED},
                      AttributeCase{"Archive", FILE_ATTRIBUTE_ARCHIVE}),
    [](const auto& info) { return std::string(info.param.label); });

// With no old file to take attributes from, nothing may be hidden, not even by way of a temporary
// file that becomes the new one.
TEST_F(WindowsFileSystemTest, FirstSaveMakesAPlainVisibleFile) {
    const std::string path = dir_.File("new.velp");
    fs_.ReplaceContents(path, "x");
    EXPECT_EQ(Attributes(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
}

// GetTempFileNameW refuses folders of 247 to 259 characters, and plain paths end
// at MAX_PATH: saves, reads, listing, delete and rename must work there too.
class LongFolderTest : public WindowsFileSystemTest,
                       public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongFolderTest, EveryCallWorksInAFolderOfThatLength) {
    // The folder's full path, without a trailing separator, has GetParam() characters,
    // in names of at most 200 (a file system's limit for one name is 255).
    std::string folder = dir_.Path();
    // Path() ends in a separator, which the wanted length does not count.
    folder.pop_back();
    std::vector<std::string> made;
    for (;;) {
        // Measured on the resolved path without the long-path prefix, because the parameter counts
        // plain characters.
        const std::size_t length = WithoutLongPrefix(Win32Path(folder)).size();
        ASSERT_LT(length + 1, GetParam());
        // One character goes to the backslash. From a base of 40 and a target of 300, left is 259,
        // so a name of 100 is added; at 141 left is 158, and that name ends the path at 141 + 1 +
        // 158 = 300. A step of 100 is taken only when more than 200 remain, so at least 100 are
        // left for the next name.
        const std::size_t left = GetParam() - length - 1;
        folder += "\\" + std::string(left > 200 ? 100 : left, 'f');
        // CreateDirectoryW makes only the last folder of a path, so each level is made in turn and
        // noted for removal.
        ASSERT_TRUE(CreateDirectoryW(Win32Path(folder).c_str(), nullptr)) << folder.size();
        made.push_back(folder);
        if (left <= 200) break;
    }
    ASSERT_EQ(WithoutLongPrefix(Win32Path(folder)).size(), GetParam());
    const std::string dir = folder + "\\";

    // The first save creates the file and the second replaces it, which may take different calls.
    fs_.ReplaceContents(dir + "settings", "one");
    fs_.ReplaceContents(dir + "settings", "two");
    EXPECT_EQ(fs_.ReadFile(dir + "settings"), "two");
    fs_.ReplaceContents(dir + "Work.velp", "w");
    EXPECT_TRUE(fs_.FileExists(dir + "Work.velp"));
    // "W" sorts before "s" by byte value. The outer parentheses keep the macro from splitting the
    // braced list at its comma.
    EXPECT_EQ(Names(fs_.ListDirectory(dir)), (std::vector<std::string>{"Work.velp", "settings"}));
    EXPECT_TRUE(fs_.RenameNoReplace(dir + "Work.velp", dir + "Play.velp"));
    EXPECT_TRUE(fs_.RemoveFile(dir + "Play.velp"));
    EXPECT_EQ(Names(fs_.ListDirectory(dir)), std::vector<std::string>{"settings"});

    EXPECT_TRUE(fs_.RemoveFile(dir + "settings"));
    // RemoveDirectoryW takes only empty folders, hence the file goes first and then the folders
    // from the innermost outwards.
    for (auto f = made.rbegin(); f != made.rend(); ++f) RemoveDirectoryW(Win32Path(*f).c_str());
}

// The values sit inside and on both sides of the 247 to 259 range, and then well past MAX_PATH,
// which is 260.
INSTANTIATE_TEST_SUITE_P(Lengths, LongFolderTest,
                         ::testing::Values(200, 247, 248, 255, 259, 260, 300, 1000));

TEST_F(WindowsFileSystemTest, SlashesAndDotsInAPathAreResolvedAsWindowsDoes) {
    ASSERT_TRUE(CreateDirectoryW(Win32Path(dir_.File("sub")).c_str(), nullptr));
    // Windows does not resolve slashes or dots in a path with the long-path prefix, so that has to
    // happen before such a prefix is added.
    fs_.ReplaceContents(dir_.Path() + "sub/../sub/./x.velp", "x");
    EXPECT_EQ(fs_.ReadFile(dir_.Path() + "sub\\x.velp"), "x");
}

TEST_F(WindowsFileSystemTest, ReplaceRefusesAFolderInItsPlace) {
    ASSERT_TRUE(CreateDirectoryW(Win32Path(dir_.File("d.velp")).c_str(), nullptr));
    EXPECT_THROW(fs_.ReplaceContents(dir_.File("d.velp"), "x"), EFCreateError);
    EXPECT_THROW(fs_.ReadFile(dir_.File("d.velp")), EFOpenError);
    // FileExists answers for files only: the folder is there, yet the result is false.
    EXPECT_FALSE(fs_.FileExists(dir_.File("d.velp")));
}

TEST_F(WindowsFileSystemTest, ReplaceInAMissingFolderFails) {
    // A save does not create the folders above its file.
    EXPECT_THROW(fs_.ReplaceContents(dir_.File("none\\x.velp"), "x"), EFCreateError);
}

TEST_F(WindowsFileSystemTest, RenameNeverReplacesAndDeleteReportsTheOutcome) {
    fs_.ReplaceContents(dir_.File("a.velp"), "a");
    fs_.ReplaceContents(dir_.File("b.velp"), "b");
    // A refused rename must leave both files alone: b.velp keeps its content, and a.velp is still
    // there for the first RemoveFile to delete.
    EXPECT_FALSE(fs_.RenameNoReplace(dir_.File("a.velp"), dir_.File("b.velp")));
    EXPECT_EQ(fs_.ReadFile(dir_.File("b.velp")), "b");
    EXPECT_TRUE(fs_.RemoveFile(dir_.File("a.velp")));
    EXPECT_FALSE(fs_.RemoveFile(dir_.File("a.velp")));
}

// A link is refused by its reparse tag; a file with a reparse point of another
// kind (a sync client's placeholder, a deduplicated file) is an ordinary file.
struct TagCase {
    const char* label;
    DWORD tag;
    bool link;
};
void PrintTo(const TagCase& c, std::ostream* os) {
    *os << c.label;
}

// The decision rests on the tag's number alone, so no directory or real reparse point is needed.
class ReparseTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(ReparseTagTest, OnlyLinksAndMountPointsAreRefused) {
    EXPECT_EQ(IsLinkReparseTag(GetParam().tag), GetParam().link);
}

// Bit 0x20000000 is set in the three link tags and clear in the other six, so a change that tests
// that bit and one that lists the tags would both pass here.
INSTANTIATE_TEST_SUITE_P(Tags, ReparseTagTest,
                         ::testing::Values(TagCase{"SymbolicLink", 0xA000000C, true},
                                           TagCase{"MountPointOrJunction", 0xA0000003, true},
                                           TagCase{"LinuxSubsystemLink", 0xA000001D, true},
                                           TagCase{"Cloud", 0x9000001A, false},
                                           TagCase{"CloudPinned", 0x9000101A, false},
                                           TagCase{"Deduplicated", 0x80000013, false},
                                           TagCase{"CompressedByWof", 0x80000017, false},
                                           TagCase{"HierarchicalStorage", 0xC0000004, false},
                                           TagCase{"AppExecutionAlias", 0x8000001B, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(WindowsFileSystemTest, ASymbolicLinkIsNeitherReadNorWrittenThrough) {
    fs_.ReplaceContents(dir_.File("target.velp"), "target");
    // Success is checked by looking at the attributes too. A failed query returns all bits set,
    // which would pass the reparse-point test, so that value is ruled out separately.
    const std::wstring link = Win32Path(dir_.File("link.velp"));
    // wine 8 answers success yet makes a link that Windows calls do not see as one.
    if (!CreateSymbolicLinkW(link.c_str(), Win32Path(dir_.File("target.velp")).c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        (GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
        GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "this system makes no symbolic links here";
    }
    EXPECT_THROW(fs_.ReadFile(dir_.File("link.velp")), EFOpenError);
    EXPECT_THROW(fs_.ReplaceContents(dir_.File("link.velp"), "through"), EFCreateError);
    EXPECT_EQ(fs_.ReadFile(dir_.File("target.velp")), "target");
    // The link is still listed, but marked as no regular file, so callers can pass over it.
    for (const DirEntry& e : fs_.ListDirectory(dir_.Path())) {
        EXPECT_EQ(e.IsRegularFile, e.Name != "link.velp") << e.Name;
    }
}

}  // namespace
}  // namespace vel
