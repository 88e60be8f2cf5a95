// The real file system's syncs reach the system: this program's own fsync stands in
// front of the C library's (the platform library, linked in statically, calls it),
// notes what each descriptor names and passes the call on.
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace {

bool recording = false;
std::vector<std::string> synced;  // what each fsync named, as the system resolves it

}  // namespace

extern "C" int fsync(int fd) {
    if (recording) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        synced.push_back(n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?");
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    if (recording) {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        synced.push_back("data " +
                         (n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?"));
    }
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace vel {
namespace {

TEST(NativeSyncTest, ASaveSyncsItsNewFileUnderItsOwnNameThenTheFolder) {
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier file" : "first save");
        test::TempDir dir;
        if (earlier) dir.Write("Work.velp", "old");
        const std::string folder = std::filesystem::canonical(dir.Path()).string();
        synced.clear();
        recording = true;
        DefaultFileSystem().ReplaceContents(dir.File("Work.velp"), "new");
        recording = false;
        EXPECT_EQ(dir.Read("Work.velp"), "new");

        // The file while it still had its temporary name, so before the rename.
        ASSERT_EQ(synced.size(), 2u);
        EXPECT_EQ(synced[0].rfind(folder + "/.vel-", 0), 0u) << synced[0];
        EXPECT_EQ(synced[1], folder);
    }
}

TEST(NativeSyncTest, ASaveInPlaceWritesTheFileItselfThenSyncsItsData) {
    test::TempDir dir;
    dir.Write("Work.velp", "0123456789abcdef");
    const std::string file = std::filesystem::canonical(dir.File("Work.velp")).string();
    synced.clear();
    recording = true;
    const bool patched =
        DefaultFileSystem().PatchContents(dir.File("Work.velp"), 16, 8, "01234567", "LLLLLLLL");
    recording = false;
    EXPECT_TRUE(patched);
    EXPECT_EQ(dir.Read("Work.velp"), "01234567LLLLLLLL");
    EXPECT_EQ(synced, std::vector<std::string>{"data " + file});
}

}  // namespace
}  // namespace vel
