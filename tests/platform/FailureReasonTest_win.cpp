// The Win32 file system's failures carry the file and the system's reason in plain words.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/SystemReason.h"
#include "platform/WinPath.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

std::string DetailOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception& e) {
        return std::string(e.what()) + " | " + e.Detail();
    }
    return "no failure";
}

// Win32 has separate codes for what a user sees as one problem: two for a full disk and two for a
// missing file or folder. Each pair must give the same words.
TEST(WindowsSystemReasonTest, CodesInPlainWords) {
    const struct {
        DWORD Code;
        const char* Words;
    } cases[] = {
        {ERROR_ACCESS_DENIED, "Access denied"},
        {ERROR_DISK_FULL, "No space left on the disk"},
        {ERROR_HANDLE_DISK_FULL, "No space left on the disk"},
        {ERROR_SHARING_VIOLATION, "Another program has the file open"},
        {ERROR_FILE_NOT_FOUND, "No such file or folder"},
        {ERROR_PATH_NOT_FOUND, "No such file or folder"},
        {ERROR_WRITE_PROTECT, "The disk is read-only"},
        {ERROR_INVALID_NAME, "The name is not allowed"},
    };
    // The table holds DWORD codes as GetLastError returns them, hence the conversion to int for
    // the call.
    for (const auto& c : cases)
        EXPECT_EQ(SystemReason(static_cast<int>(c.Code)), c.Words) << c.Code;
    EXPECT_EQ(SystemReason(0), "");
}

class WindowsFailureReasonTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    NativeFileSystem fs_;
};

TEST_F(WindowsFailureReasonTest, EachFailureNamesTheFileAndWhy) {
    // The missing part is the folder, which Win32 usually reports as ERROR_PATH_NOT_FOUND and not
    // ERROR_FILE_NOT_FOUND.
    const std::string gone = dir_.File("gone\\settings");
    const std::string held = dir_.File("held.velp");
    // The save must come before the hold, because afterwards the file cannot be opened. holder
    // lives to the end of the test and so covers the loop below.
    fs_.ReplaceContents(held, "h");
    test::HeldFile holder(held);
    const struct {
        const char* What;
        std::function<void()> Call;
        std::string Expected;
    } cases[] = {
        {"save into a missing folder", [&] { fs_.ReplaceContents(gone, "x"); },
         "Cannot create file " + gone + " | " + gone + ": No such file or folder"},
        {"read a missing file", [&] { fs_.ReadFile(gone); },
         "Cannot open file " + gone + " | " + gone + ": No such file or folder"},
        {"read a file another program holds", [&] { fs_.ReadFile(held); },
         "Cannot open file " + held + " | " + held + ": Another program has the file open"},
    };
    for (const auto& c : cases) EXPECT_EQ(DetailOf(c.Call), c.Expected) << c.What;
}

TEST_F(WindowsFailureReasonTest, AReadOnlyFileSaysSo) {
    const std::string path = dir_.File("read-only.velp");
    fs_.ReplaceContents(path, "r");
    const std::wstring wide = Win32Path(path);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    // Asks the system directly whether the attribute blocks writing. OPEN_EXISTING neither creates
    // nor empties the file, so the content is intact for the checks that follow.
    const HANDLE probe = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        // The attribute is cleared on this way out as well, since Windows does not delete a
        // read-only file and the temporary folder has to be removable.
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "this system writes a read-only file (wine run by root)";
    }
    EXPECT_EQ(DetailOf([&] { fs_.ReplaceContents(path, "x"); }),
              "Cannot create file " + path + " | " + path + ": The file is read-only");
    // The refused save must leave the old content readable; the attribute blocks writing, not
    // reading.
    EXPECT_EQ(fs_.ReadFile(path), "r");
    // Comes after the last check, again so that the folder can be cleaned up.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace vel
