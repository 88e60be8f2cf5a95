/*
 * Checks how ProjectDirectory deals with Windows names: characters and device names it must
 * refuse, hidden files, and names that differ only in letter case. The tests use real files in a
 * temporary folder. RenameRefused sits between the class and those files, records the renames and
 * can refuse one. That makes the steps of a case-only rename visible, through "Work.renaming" to
 * "WORK", or back to "Work" when the second step fails.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "storage/ProjectDirectory.h"
#include "tests/support/FileSystemWrapper.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

class WindowsProjectDirectoryTest : public ::testing::Test {
protected:
    // Sorted, since the listing itself promises no order.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names = dir_.ListProjects();
        std::sort(names.begin(), names.end());
        return names;
    }
    test::TempDir root_;
    NativeFileSystem files_;
    ProjectDirectory dir_{files_, root_.Path()};
};

// Every character Windows refuses or reads as a separator, and every device name,
// is refused as "/" is on Linux: New fails with the file's path, Delete and Rename
// change nothing.
TEST_F(WindowsProjectDirectoryTest, NamesWindowsReadsAsMoreThanANameAreRefused) {
    // Serves both as the source of the forbidden renames and as the one entry that must remain
    // after each name.
    dir_.CreateProject("Keep");
    // The loop variable is a string by value because the list holds C strings. "nul" and "lpt1.x"
    // show that device names are refused in lower case and with an extension of their own too.
    for (const std::string name : {"..\\escaped", "a\\b", "C:evil", "a:stream", "a*b", "a?b",
                                   "a\"b", "a<b", "a>b", "a|b", "CON", "nul", "COM1", "lpt1.x"}) {
        try {
            dir_.CreateProject(name);
            ADD_FAILURE() << "created " << name;
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.what(), "Cannot create file " + root_.Path() + name + ".velp");
        }
        EXPECT_FALSE(dir_.ProjectExists(name)) << name;
        dir_.RenameProject("Keep", name);
        dir_.DeleteProject(name);
        EXPECT_EQ(Listed(), std::vector<std::string>{"Keep"}) << name;
    }
}

TEST_F(WindowsProjectDirectoryTest, AHiddenProjectIsNotListedYetItsNameIsTaken) {
    dir_.CreateProject("Secret");
    dir_.CreateProject("Open");
    ASSERT_TRUE(SetFileAttributesA(root_.File("Secret.velp").c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(Listed(), std::vector<std::string>{"Open"});
    EXPECT_TRUE(dir_.ProjectExists("Secret"));
    // The hidden file is absent from the list, so only the check for a taken name keeps this
    // rename from going ahead. "Open" staying listed shows that it did not.
    dir_.RenameProject("Open", "Secret");
    EXPECT_EQ(Listed(), std::vector<std::string>{"Open"});
}

// Windows folders ignore letter case by default, so "WORK" and "work" both reach the file made as
// "Work".
TEST_F(WindowsProjectDirectoryTest, LetterCaseNamesTheSameProject) {
    dir_.CreateProject("Work");
    EXPECT_TRUE(dir_.ProjectExists("WORK"));
    dir_.DeleteProject("work");
    EXPECT_TRUE(Listed().empty());
}

// The real file system, with one rename refused: the refused-th (from 1; 0: none).
class RenameRefused final : public test::FileSystemWrapper {
public:
    RenameRefused(FileSystem& target, int refused) : FileSystemWrapper(target), refused_(refused) {}
    bool RenameNoReplace(const std::string& from, const std::string& to) override {
        // Noted before the decision, so refused renames appear as well. Without a separator,
        // find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole name.
        renames.push_back(to.substr(to.find_last_of("\\/") + 1));
        // After the push, size() is this rename's number counted from 1, so 0 refuses none. A
        // refused rename stops at the && and never reaches the disk.
        return static_cast<int>(renames.size()) != refused_ &&
               FileSystemWrapper::RenameNoReplace(from, to);
    }
    std::vector<std::string> renames;  // the names each rename asked for

private:
    int refused_;
};

TEST_F(WindowsProjectDirectoryTest, ACaseOnlyRenameGoesThroughANameOfItsOwn) {
    dir_.CreateProject("Work");
    // Done through files_ directly, so it is not recorded. It also gives the project an upper-case
    // extension, which the rename below has to turn into ".velp".
    ASSERT_TRUE(files_.RenameNoReplace(root_.File("Work.velp"), root_.File("Work.VELP")));
    RenameRefused renames(files_, 0);
    ProjectDirectory dir(renames, root_.Path());
    dir.RenameProject("Work", "WORK");
    EXPECT_EQ(Listed(), std::vector<std::string>{"WORK"});
    EXPECT_EQ(renames.renames, (std::vector<std::string>{"Work.renaming.velp", "WORK.velp"}));
    // Still its own name: the same warning as any other name that is taken.
    dir.RenameProject("WORK", "WORK");
    EXPECT_EQ(Listed(), std::vector<std::string>{"WORK"});
}

TEST_F(WindowsProjectDirectoryTest, ACaseOnlyRenameWhoseSecondStepFailsLeavesTheProjectAsItWas) {
    dir_.CreateProject("Work");
    // Opened without sharing, so the handle has to be closed before the renames, or they would be
    // denied.
    HANDLE h = CreateFileA(root_.File("Work.velp").c_str(), GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // Known content, to show that the file that comes back is the same one.
    WriteFile(h, "0123456789abcdef", 16, &written, nullptr);
    CloseHandle(h);
    // Both rounds use the same file, so the second relies on the first having left "Work" in
    // place.
    for (const int refused : {1, 2}) {
        SCOPED_TRACE(refused == 1 ? "the first step refused" : "the second step refused");
        RenameRefused renames(files_, refused);
        ProjectDirectory dir(renames, root_.Path());
        dir.RenameProject("Work", "WORK");
        // With the second rename refused, a third one takes the file from its interim name back to
        // "Work.velp". Being number 3, it is let through.
        if (refused == 2) {
            EXPECT_EQ(renames.renames,
                      (std::vector<std::string>{"Work.renaming.velp", "WORK.velp", "Work.velp"}));
        }
        EXPECT_EQ(Listed(), std::vector<std::string>{"Work"});
        EXPECT_EQ(root_.Read("Work.velp"), "0123456789abcdef");
    }
}

}  // namespace
}  // namespace vel
