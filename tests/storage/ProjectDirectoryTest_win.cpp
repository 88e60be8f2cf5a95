/*
 * Checks the naming rules that Windows adds for projects: reserved characters and device names,
 * hidden files, and names that differ in letter case alone. The tests use the native file system
 * in a temporary folder and compare the sorted listing after the operations.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "storage/ProjectDirectory.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

class WindowsProjectDirectoryTest : public ::testing::Test {
protected:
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
    // Serves as the source of the renames and as the project that must be left alone in the folder
    // after each name.
    dir_.CreateProject("Keep");
    // Device names are reserved in either letter case and with an extension too, hence "nul" and
    // "lpt1.x". "C:evil" would be relative to a drive, and "a:stream" would name a stream of the
    // file a.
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
    // Without the attribute the rest would prove nothing, so a failure stops the test here.
    ASSERT_TRUE(SetFileAttributesA(root_.File("Secret.velp").c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(Listed(), std::vector<std::string>{"Open"});
    EXPECT_TRUE(dir_.ProjectExists("Secret"));
    // Changes nothing, though the listing does not show what is in the way.
    dir_.RenameProject("Open", "Secret");
    EXPECT_EQ(Listed(), std::vector<std::string>{"Open"});
}

// Unlike on a usual Linux file system, "work" and "Work" name one file here, so delete works with
// another spelling.
TEST_F(WindowsProjectDirectoryTest, LetterCaseNamesTheSameProject) {
    dir_.CreateProject("Work");
    EXPECT_TRUE(dir_.ProjectExists("WORK"));
    dir_.DeleteProject("work");
    EXPECT_TRUE(Listed().empty());
}

}  // namespace
}  // namespace vel
