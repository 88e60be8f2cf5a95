/*
 * Checks on Windows that the lock file shuts out a second lock and other programs until its
 * release, is hidden, and survives the removal of leftover temporaries.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/DataFolderLock.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using Outcome = DataFolderLock::Outcome;

std::wstring LockPath(const test::TempDir& dir) {
    // Each byte becomes one wide character, which gives the right path as long as it is ASCII.
    const std::string path = dir.File(kDataFolderLockName);
    return std::wstring(path.begin(), path.end());
}

TEST(WindowsDataFolderLockTest, HeldUntilReleasedAndOpenToNoOtherProgramMeanwhile) {
    test::TempDir dir;
    DataFolderLock first(dir.Path());
    ASSERT_EQ(first.Result(), Outcome::Held);
    EXPECT_EQ(DataFolderLock(dir.Path()).Result(), Outcome::HeldByAnother);
    // Another program's open of the file fails as the second lock does.
    const HANDLE other = CreateFileW(LockPath(dir).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    // The open asks only to read and shares everything, so it is the sharing denied by the
    // holder's handle that refuses it.
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    first.Release();
    EXPECT_EQ(DataFolderLock(dir.Path()).Result(), Outcome::Held);
}

TEST(WindowsDataFolderLockTest, TheFileIsHiddenAndOutlivesTheCleanUp) {
    test::TempDir dir;
    DataFolderLock lock(dir.Path());
    const DWORD attributes = GetFileAttributesW(LockPath(dir).c_str());
    // The failure value has all bits set, so without this check a missing file would pass as
    // hidden.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    // Released first, so that no open handle protects the file from the clean-up.
    lock.Release();
    DefaultFileSystem().RemoveLeftoverTemporaries(dir.Path());
    EXPECT_TRUE(dir.Exists(kDataFolderLockName));
}

}  // namespace
}  // namespace vel
