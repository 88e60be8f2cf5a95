/*
 * Checks that a data folder has one lock holder at a time, both between processes and within one,
 * and that the lock file itself stays behind without counting as held. The tests take locks on
 * temporary folders and compare the outcomes: held, held by another, or unavailable when the file
 * cannot be opened as the lock needs it. Child processes serve where a holder must end or a user
 * must change.
 */
#include "platform/DataFolderLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "tests/platform/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using Outcome = DataFolderLock::Outcome;
using test::ChildProcess;

class DataFolderLockTest : public ::testing::Test {
protected:
    test::TempDir dir_;
};

TEST_F(DataFolderLockTest, AnotherLiveProcessHoldingItIsNoticedUntilItEnds) {
    {
        ChildProcess first([this] {
            // Never deleted, so no destructor frees the lock when the lambda returns; only the end
            // of the process does.
            auto* held = new DataFolderLock(dir_.Path());  // held until the child ends
            return held->Result() == Outcome::Held ? 0 : 1;
        });
        DataFolderLock second(dir_.Path());
        EXPECT_EQ(second.Result(), Outcome::HeldByAnother);
        EXPECT_TRUE(second.HeldByAnother());
        test::TempDir otherFolder;
        EXPECT_EQ(DataFolderLock(otherFolder.Path()).Result(), Outcome::Held);
        EXPECT_EQ(0, first.Finish());
    }
    EXPECT_TRUE(dir_.Exists(kDataFolderLockName));
    EXPECT_EQ(DataFolderLock(dir_.Path()).Result(), Outcome::Held);
}

TEST_F(DataFolderLockTest, ReleaseLetsTheNextCopyTakeIt) {
    DataFolderLock first(dir_.Path());
    ASSERT_EQ(first.Result(), Outcome::Held);
    // Both locks are in one process here, so a lock owned by the process as a whole, such as an
    // fcntl record lock, would not notice the first.
    EXPECT_EQ(DataFolderLock(dir_.Path()).Result(), Outcome::HeldByAnother);
    first.Release();
    EXPECT_EQ(DataFolderLock(dir_.Path()).Result(), Outcome::Held);
}

TEST_F(DataFolderLockTest, IsAnOwnerOnlyFileThatNoLinkRedirects) {
    {
        DataFolderLock lock(dir_.Path());
        struct stat st {};
        ASSERT_EQ(0, ::lstat(dir_.File(kDataFolderLockName).c_str(), &st));
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(0600u, st.st_mode & 0777);
    }
    test::TempDir linked;
    // The link dangles: an open that followed it would create the target, which the last check
    // would find.
    ASSERT_EQ(0, ::symlink(dir_.File("target").c_str(), linked.File(kDataFolderLockName).c_str()));
    EXPECT_EQ(DataFolderLock(linked.Path()).Result(), Outcome::Unavailable);
    EXPECT_FALSE(dir_.Exists("target"));
}

TEST_F(DataFolderLockTest, AFolderThatTakesNoFileStillLocksAnEarlierRunsFile) {
    // Root writes a read-only folder all the same: the folders go to another user,
    // who tries in a child of its own.
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    test::TempDir empty;
    for (const std::string& folder : {dir_.Path(), empty.Path()}) {
        ASSERT_EQ(0, ::chown(folder.c_str(), user, static_cast<gid_t>(-1)));
    }
    const int status = test::RunInChild([&] {
        // A child does this because an ordinary user cannot undo setuid. Codes 10 and 11 mean that
        // the setup failed, not the lock.
        if (::setuid(user) != 0) return 10;
        DataFolderLock(dir_.Path()).Release();  // an earlier run's file
        // As on a read-only medium: neither the folder nor the file takes a write.
        const std::string file = dir_.File(kDataFolderLockName);
        if (::chmod(file.c_str(), 0400) != 0 || ::chmod(dir_.Path().c_str(), 0500) != 0 ||
            ::chmod(empty.Path().c_str(), 0500) != 0) {
            return 11;
        }
        DataFolderLock first(dir_.Path());
        if (first.Result() != Outcome::Held) return 1;
        if (DataFolderLock(dir_.Path()).Result() != Outcome::HeldByAnother) return 2;
        // With no earlier file to open and no right to make one, the answer must be Unavailable,
        // not that somebody else holds it.
        if (DataFolderLock(empty.Path()).Result() != Outcome::Unavailable) return 3;
        ::chmod(dir_.Path().c_str(), 0700);
        ::chmod(empty.Path().c_str(), 0700);
        return 0;
    });
    EXPECT_EQ(status, 0) << "1: not held, 2: a second lock taken, 3: made where no file goes";
}

TEST_F(DataFolderLockTest, TheLeftoverCleanUpLeavesTheFile) {
    DataFolderLock lock(dir_.Path());
    DefaultFileSystem().RemoveLeftoverTemporaries(dir_.Path());
    EXPECT_TRUE(dir_.Exists(kDataFolderLockName));
}

}  // namespace
}  // namespace vel
