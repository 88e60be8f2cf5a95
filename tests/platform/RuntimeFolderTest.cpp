/*
 * Checks which folders count as private to the current user and which folder is then chosen for
 * the program's runtime use. The tests make real folders with chosen modes and owners inside
 * temporary directories and hand their paths to IsPrivateFolder and RuntimeFolderFrom. Only root
 * can give a folder to another user, so those cases are left out in a run without root, or use the
 * root folder instead.
 */
#include "platform/RuntimeFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace vel {
namespace {

// It only has to differ from the user running the test; chown by number needs no such account.
constexpr uid_t kNobody = 65534;

// A folder made in dir with this mode, and given to owner when that is not us.
std::string Folder(const test::TempDir& dir, const std::string& name, mode_t mode,
                   uid_t owner = ::geteuid()) {
    const std::string path = dir.File(name);
    // mkdir's mode is cut by the umask, so chmod sets the exact one afterwards. EXPECT is used
    // because ASSERT works only in functions that return void.
    EXPECT_EQ(0, ::mkdir(path.c_str(), 0700));
    EXPECT_EQ(0, ::chmod(path.c_str(), mode));
    if (owner != ::geteuid()) {
        // A group of -1 leaves the group as it is.
        EXPECT_EQ(0, ::chown(path.c_str(), owner, static_cast<gid_t>(-1)));
    }
    return path;
}

class RuntimeFolderTest : public ::testing::Test {
protected:
    // The folders above count too, so the cases expected to be private need a temporary directory
    // whose own parents pass, as a sticky /tmp does.
    test::TempDir dir_;
};

TEST_F(RuntimeFolderTest, OnlyAFolderNoOneElseCanChangeIsPrivate) {
    struct Case {
        const char* what;
        std::string path;
        bool isPrivate;
    };
    // The sticky bit does not save the folder itself: others could still add entries to it.
    const Case cases[] = {
        {"owner-only", Folder(dir_, "own", 0700), true},
        {"readable by others, as ssh allows", Folder(dir_, "readable", 0755), true},
        {"group-writable", Folder(dir_, "group", 0770), false},
        {"world-writable", Folder(dir_, "world", 0777), false},
        {"world-writable with the sticky bit", Folder(dir_, "sticky", 01777), false},
        {"missing", dir_.File("missing"), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPrivateFolder(c.path), c.isPrivate) << c.what;
    }
    dir_.Write("file", "x");
    EXPECT_FALSE(IsPrivateFolder(dir_.File("file"))) << "a file";
}

TEST_F(RuntimeFolderTest, AFolderOfAnotherUserIsNotPrivate) {
    // As root the test makes one; otherwise the root folder is another user's.
    const std::string foreign =
        ::geteuid() == 0 ? Folder(dir_, "nobody", 0700, kNobody) : std::string("/");
    // In the root run the mode is 0700, so only the owner can be the reason for the refusal.
    EXPECT_FALSE(IsPrivateFolder(foreign));
}

TEST_F(RuntimeFolderTest, TheFoldersAboveCountToo) {
    // Someone who may write a folder above could swap ours for one of theirs.
    const std::string open = Folder(dir_, "open", 0777);
    // The inner folder is ours and 0700, so the answer can only come from the one above it.
    ASSERT_EQ(0, ::mkdir((open + "/inner").c_str(), 0700));
    EXPECT_FALSE(IsPrivateFolder(open + "/inner")) << "under a world-writable folder";

    // The sticky bit keeps each entry to its owner, as /tmp does.
    const std::string sticky = Folder(dir_, "sticky", 01777);
    ASSERT_EQ(0, ::mkdir((sticky + "/inner").c_str(), 0700));
    EXPECT_TRUE(IsPrivateFolder(sticky + "/inner")) << "under a sticky folder";

    if (::geteuid() != 0) {
        GTEST_SKIP() << "a folder above owned by another user needs root to be made";
    }
    // Mode 0755 lets nobody but the owner write, so here it is the owner that makes it fail.
    const std::string theirs = Folder(dir_, "theirs", 0755, kNobody);
    ASSERT_EQ(0, ::mkdir((theirs + "/inner").c_str(), 0700));
    EXPECT_FALSE(IsPrivateFolder(theirs + "/inner")) << "under another user's folder";
}

TEST_F(RuntimeFolderTest, ALinkIsJudgedByTheFolderItLeadsTo) {
    const std::string own = Folder(dir_, "own", 0700);
    const std::string world = Folder(dir_, "world", 0777);
    ASSERT_EQ(0, ::symlink(own.c_str(), dir_.File("to-own").c_str()));
    ASSERT_EQ(0, ::symlink(world.c_str(), dir_.File("to-world").c_str()));
    // Both links are made alike, so the different answers come from their targets.
    EXPECT_TRUE(IsPrivateFolder(dir_.File("to-own")));
    EXPECT_FALSE(IsPrivateFolder(dir_.File("to-world")));
}

TEST_F(RuntimeFolderTest, AnOpenOrForeignRuntimeFolderIsNeverUsed) {
    test::TempDir tmp;  // stands in for /tmp
    const std::string fallback = tmp.File("veltrum-" + std::to_string(::geteuid()) + "/");
    const std::string own = Folder(dir_, "own", 0700);
    struct Case {
        const char* what;
        const char* runtime;
        std::string chosen;
    };
    // The two null entries at index 1 and 2 are filled in below by position, so reordering the
    // list means changing those lines too.
    std::vector<Case> cases = {
        {"the user's own", own.c_str(), own + "/"}, {"world-writable", nullptr, fallback},
        {"group-writable", nullptr, fallback},      {"unset", nullptr, fallback},
        {"relative", "relative/dir", fallback},     {"missing", "/nonexistent", fallback},
    };
    const std::string world = Folder(dir_, "world", 0777);
    const std::string group = Folder(dir_, "group", 0770);
    cases[1].runtime = world.c_str();
    cases[2].runtime = group.c_str();
    // Declared outside the block because the case keeps only a pointer into this string, which
    // must live until the loop is done.
    std::string nobody;
    if (::geteuid() == 0) {
        nobody = Folder(dir_, "nobody", 0700, kNobody);
        cases.push_back({"another user's", nobody.c_str(), fallback});
    }
    for (const Case& c : cases) {
        EXPECT_EQ(RuntimeFolderFrom(c.runtime, tmp.Path()), c.chosen) << c.what;
    }
    // Nothing in the test makes the fallback folder, so RuntimeFolderFrom must have, and with mode
    // 0700 exactly.
    struct stat st {};
    ASSERT_EQ(0, ::lstat(fallback.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 07777);
}

TEST_F(RuntimeFolderTest, AFallbackSomeoneElseOpenedOrLinkedIsNotUsed) {
    // Made world-writable, or put there as a link, before the program's first start:
    // no channel at all then.
    const std::string name = "veltrum-" + std::to_string(::geteuid());
    {
        // Each block has its own directory, because all of them put something under the same name.
        test::TempDir tmp;
        Folder(tmp, name, 0777);
        EXPECT_EQ(RuntimeFolderFrom(nullptr, tmp.Path()), "") << "world-writable";
    }
    {
        test::TempDir tmp;
        const std::string elsewhere = Folder(tmp, "elsewhere", 0700);
        // The target is our own 0700 folder, which IsPrivateFolder would accept through a link; at
        // the fallback's place the link itself is refused.
        ASSERT_EQ(0, ::symlink(elsewhere.c_str(), tmp.File(name).c_str()));
        EXPECT_EQ(RuntimeFolderFrom(nullptr, tmp.Path()), "") << "a link";
    }
    if (::geteuid() == 0) {
        test::TempDir tmp;
        // The mode is right, so only the owner rules it out.
        Folder(tmp, name, 0700, kNobody);
        EXPECT_EQ(RuntimeFolderFrom(nullptr, tmp.Path()), "") << "another user's";
    }
}

}  // namespace
}  // namespace vel
