// The real file system's failures carry the file and the system's reason in plain words.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/SystemReason.h"
#include "tests/platform/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::ChildProcess;
using test::RunInChild;

// The detail of what call throws, or "no failure".
std::string DetailOf(const std::function<void()>& call) {
    // Both texts are joined with " | " so one string comparison checks the message and its reason
    // together. The handler takes Exception and what derives from it; another type would pass
    // through to the caller.
    try {
        call();
    } catch (const Exception& e) {
        return std::string(e.what()) + " | " + e.Detail();
    }
    return "no failure";
}

// The expected words are spelled out here, so rewording a reason means changing this table too.
// EACCES and EPERM share one text, while EWOULDBLOCK is the code a non-blocking flock gives when
// the lock is already held.
TEST(SystemReasonTest, CodesInPlainWords) {
    const struct {
        int Code;
        const char* Words;
    } cases[] = {
        {EACCES, "Access denied"},
        {EPERM, "Access denied"},
        {ENOSPC, "No space left on the disk"},
        {EDQUOT, "The disk quota is used up"},
        {EROFS, "The disk is read-only"},
        {EFBIG, "The file is larger than the system allows"},
        {ENOENT, "No such file or folder"},
        {EISDIR, "It is a folder"},
        {ELOOP, "It is a symbolic link"},
        {EWOULDBLOCK, "Another program has the file open"},
        {EIO, "The disk reported an error"},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemReason(c.Code), c.Words) << c.Code;
    // Zero means no error, so the reason is empty text and not something like "Success".
    EXPECT_EQ(SystemReason(0), "");
    // A rarer code still says something.
    EXPECT_FALSE(SystemReason(EXDEV).empty());
}

class FailureReasonTest : public ::testing::Test {
protected:
    // Each test gets a fresh folder, so files left by one case cannot change the outcome of
    // another.
    test::TempDir dir_;
    NativeFileSystem fs_;
};

TEST_F(FailureReasonTest, EachFailureNamesTheFileAndWhy) {
    std::filesystem::create_directory(dir_.File("folder"));
    dir_.Write("target", "t");
    std::filesystem::create_symlink(dir_.File("target"), dir_.File("link"));
    // The parent "gone" is not created, so saving and reading both fail with ENOENT and share the
    // same words, though their first halves differ: "Cannot create" against "Cannot open".
    const std::string gone = dir_.File("gone/settings");
    const std::string folder = dir_.File("folder");
    const std::string link = dir_.File("link");
    // The lambdas capture by reference and run in the loop below, so gone, folder and link must
    // stay alive until then. The cases can run in any order, because each expected failure leaves
    // the folder, the link and its target as they were.
    const struct {
        const char* What;
        std::function<void()> Call;
        std::string Expected;
    } cases[] = {
        {"save into a missing folder", [&] { fs_.ReplaceContents(gone, "x"); },
         "Cannot create file " + gone + " | " + gone + ": No such file or folder"},
        {"save over a folder", [&] { fs_.ReplaceContents(folder, "x"); },
         "Cannot create file " + folder + " | " + folder + ": It is a folder"},
        {"read a folder", [&] { fs_.ReadFile(folder); },
         "Cannot open file " + folder + " | " + folder + ": It is a folder"},
        {"save over a link", [&] { fs_.ReplaceContents(link, "x"); },
         "Cannot create file " + link + " | " + link + ": It is a symbolic link"},
        {"read a missing file", [&] { fs_.ReadFile(gone); },
         "Cannot open file " + gone + " | " + gone + ": No such file or folder"},
    };
    // A call that unexpectedly succeeds gives "no failure", which matches no expected text, so it
    // fails the comparison under the label of its case.
    for (const auto& c : cases) EXPECT_EQ(DetailOf(c.Call), c.Expected) << c.What;
}

TEST_F(FailureReasonTest, AFileAnotherProgramHoldsSaysSo) {
    const std::string path = dir_.File("p.velp");
    dir_.Write("p.velp", "p");
    // The lock needs another open of the file to conflict with, which the child provides. It
    // leaves fd open on purpose, because closing it would release the lock before the two calls
    // below have run.
    ChildProcess holder([path] {
        const int fd = ::open(path.c_str(), O_RDWR);
        return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
    });
    const std::string expected = path + ": Another program has the file open";
    EXPECT_EQ(DetailOf([&] { fs_.ReadFile(path); }), "Cannot open file " + path + " | " + expected);
    EXPECT_EQ(DetailOf([&] { fs_.ReplaceContents(path, "x"); }),
              "Cannot create file " + path + " | " + expected);
    // The child's result is 0 when it really opened and locked the file, so this also confirms the
    // setup.
    EXPECT_EQ(holder.Finish(), 0);
}

TEST_F(FailureReasonTest, AWriteBeyondTheSizeLimitSaysTheFileIsTooLarge) {
    const std::string path = dir_.File("p.velp");
    // The limit and the ignored signal belong to the child process, so the test runner keeps its
    // own. The result is 0 for the right text, 1 for a wrong one and 2 when the limit could not be
    // set.
    const int status = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // With 100 bytes allowed and 1000 to write, the file can be opened and the failure comes
        // from the write itself. That is why the message is "Stream write error" and not "Cannot
        // create file".
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        return DetailOf([&] {
                   fs_.ReplaceContents(path, std::string(1000, 'n'));
               }) == "Stream write error | " + path + ": The file is larger than the system allows"
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0);
}

// A real full disk: a small memory file system of its own, in a mount namespace of
// the child's own, filled by the save.
TEST_F(FailureReasonTest, AFullDiskSaysSo) {
    // The mount point has to exist before the child mounts over it.
    ASSERT_EQ(::mkdir(dir_.File("small").c_str(), 0700), 0);
    const std::string path = dir_.File("small/p.velp");
    const int status = RunInChild([&] {
        // Code 10 means the environment does not permit the setup, which the parent turns into a
        // skip. Code 1 is kept for a wrong message.
        if (::unshare(CLONE_NEWNS) != 0) return 10;
        // A new mount namespace can start with shared propagation. Making the whole tree private
        // first keeps the small file system from showing up in the parent's namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 10;
        // 64 KiB against a save of 1 << 20 bytes, or 1 MiB: sixteen times what fits, so the write
        // must run out of space.
        if (::mount("tmpfs", dir_.File("small").c_str(), "tmpfs", 0, "size=64k") != 0) return 10;
        const std::string detail =
            DetailOf([&] { fs_.ReplaceContents(path, std::string(1 << 20, 'n')); });
        return detail == "Stream write error | " + path + ": No space left on the disk" ? 0 : 1;
    });
    if (status == 10) GTEST_SKIP() << "no mount namespace with a memory file system here";
    EXPECT_EQ(status, 0);
}

// The user the unprivileged cases run as: nobody, from a root test run.
constexpr uid_t kNobody = 65534;

// Runs body as nobody in a child; 10 when that cannot be arranged.
int RunAsNobody(const std::function<int()>& body) {
    return RunInChild([&] {
        if (::geteuid() == 0) {
            // The group goes first, since a process that has given up root may no longer change
            // it. Setting the real, effective and saved ids together leaves no way back to root in
            // this child. When the run is not root, body simply keeps the current user.
            if (::setresgid(kNobody, kNobody, kNobody) != 0) return 10;
            if (::setresuid(kNobody, kNobody, kNobody) != 0) return 10;
        }
        return body();
    });
}

TEST_F(FailureReasonTest, AFolderOrFileTheUserCannotWriteSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own a folder that this user cannot write";
    // The test's folder is private: the other user may pass through it, no more.
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
    // Two folders separate two causes. "root" stays root's, so nobody can create nothing in it;
    // "own" belongs to nobody, so the one obstacle there is the mode of the file.
    ASSERT_EQ(::mkdir(dir_.File("root").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir_.File("own").c_str(), 0755), 0);
    ASSERT_EQ(::chown(dir_.File("own").c_str(), kNobody, kNobody), 0);
    dir_.Write("own/p.velp", "p");
    ASSERT_EQ(::chown(dir_.File("own/p.velp").c_str(), kNobody, kNobody), 0);
    // The mode is taken away last, after root has written the content and handed the file over.
    ASSERT_EQ(::chmod(dir_.File("own/p.velp").c_str(), 0444), 0);
    dir_.Write("root/p.velp", "p");

    const std::string inRoot = dir_.File("root/settings");
    const std::string readOnly = dir_.File("own/p.velp");
    const std::string rootOwned = dir_.File("root/p.velp");
    const int status = RunAsNobody([&] {
        // Each mismatch adds 1, so the result is at most 3 and cannot be confused with the 10 that
        // RunAsNobody uses for a failed setup.
        int failures = 0;
        failures += DetailOf([&] { fs_.ReplaceContents(inRoot, "x"); }) !=
                    "Cannot create file " + inRoot + " | " + inRoot + ": Access denied";
        // The user owns this file and its folder, so the words name the file's own read-only mode.
        // The file below belongs to root and gets the general "Access denied".
        failures += DetailOf([&] { fs_.ReplaceContents(readOnly, "x"); }) !=
                    "Cannot create file " + readOnly + " | " + readOnly + ": The file is read-only";
        failures += DetailOf([&] { fs_.ReplaceContents(rootOwned, "x"); }) !=
                    "Cannot create file " + rootOwned + " | " + rootOwned + ": Access denied";
        return failures;
    });
    ASSERT_NE(status, 10) << "could not become the unprivileged user";
    EXPECT_EQ(status, 0);
    // The owner of a folder may rename a new file over a read-only one. The old content shows that
    // the save did not get round the mode that way.
    EXPECT_EQ(dir_.Read("own/p.velp"), "p");
}

}  // namespace
}  // namespace vel
