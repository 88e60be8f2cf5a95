/*
 * These tests check the Windows forms of the program's path and of its folder part, where a drive
 * colon separates as well as either slash.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/Paths.h"

namespace vel {
namespace {

TEST(WindowsPathsTest, ExecutablePathIsTheFullPathOfThisProgram) {
    const std::string path = ExecutablePath();
    ASSERT_GE(path.size(), 3u);
    // A drive path as people write it, without the "\\?\" form.
    EXPECT_EQ(path.substr(1, 2), ":\\") << path;
    EXPECT_EQ(path.rfind("\\\\?\\", 0), std::string::npos) << path;
    const std::string name = "vel_platform_tests.exe";
    // Keeps the subtraction in the next check from wrapping below zero.
    ASSERT_GT(path.size(), name.size());
    EXPECT_EQ(path.substr(path.size() - name.size()), name) << path;
    EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
}

struct SplitCase {
    const char* path;
    const char* folder;
};

TEST(WindowsPathsTest, ExtractFilePathCutsAfterTheLastSeparatorOrDrive) {
    // "C:b.exe" has no slash, so the cut falls after the colon and leaves "C:".
    for (const SplitCase& c :
         {SplitCase{"C:\\a\\b.exe", "C:\\a\\"}, SplitCase{"C:/a/b.exe", "C:/a/"},
          SplitCase{"C:b.exe", "C:"}, SplitCase{"b.exe", ""},
          SplitCase{"\\\\server\\share\\b.exe", "\\\\server\\share\\"}}) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    }
}

}  // namespace
}  // namespace vel
