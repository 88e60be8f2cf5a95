/*
 * Runs the native file system against real files in a fresh temporary folder for each fixture
 * test, checking reading, replacing, listing, renaming, removing and patching. After an operation
 * the tests compare file contents, and often the full set of names in the folder, so a stray
 * temporary file fails them too. Conditions that would disturb the test runner, such as size
 * limits, a changed umask, used-up descriptors or a fatal signal, are set up in a child process
 * that reports back through its result. The crash tests tie two operations together: an
 * interrupted save leaves a temporary file, and the later cleanup must remove exactly that.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ostream>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "platform/Errors.h"
#include "tests/platform/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::ChildProcess;
using test::RunInChild;

class FileSystemTest : public ::testing::Test {
protected:
    // A child that holds an exclusive lock on the file until the test lets it go.
    ChildProcess LockInChild(const std::string& path) {
        // path is copied into the lambda because the child outlives this call. The descriptor is
        // left open, as the lock lasts only while it is. O_CREAT lets a test lock a name that has
        // no file yet.
        return ChildProcess([path] {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
            return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1;
        });
    }

    template <typename E, typename F>
    void ExpectThrows(F&& call, const std::string& message) {
        // An exception of an unrelated type is not caught here and ends the test. ADD_FAILURE
        // records the failure without throwing, so it does not reach the handler.
        try {
            call();
            ADD_FAILURE() << "no exception, expected: " << message;
        } catch (const E& e) {
            EXPECT_EQ(message, std::string(e.what()));
        }
    }

    // Everything in the folder, so a stray temporary file of any name shows.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) {
            names.insert(e.path().filename().string());
        }
        return names;
    }

    test::TempDir dir_;
    NativeFileSystem fs_;
};

using NameSet = std::set<std::string>;

// expected is the smaller of fileSize and maxBytes, rounded down to a multiple of blockSize. For
// 200 bytes, a limit of 40 and blocks of 16, the limit gives 40 and two whole blocks give 32.
struct ReadCase {
    const char* label;
    std::size_t fileSize;
    std::uint64_t maxBytes;
    std::uint64_t blockSize;
    std::size_t expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadFileTest : public FileSystemTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadFileTest, ReadsWholeBlocksUpToTheLimit) {
    const ReadCase& c = GetParam();
    std::string bytes(c.fileSize, '\0');
    // Neighbouring bytes differ and the pattern repeats only after 256 bytes (7, 38, ... 255, 30,
    // ...), so content that is shifted by a few bytes does not compare equal.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    dir_.Write("f", bytes);
    EXPECT_EQ(bytes.substr(0, c.expected), fs_.ReadFile(dir_.File("f"), c.maxBytes, c.blockSize));
}

// The labels become part of the test names, so they must be unique and hold only letters and
// digits. The last case, 3 MiB, is a multiple of 16, so nothing is cut off and the read must be
// complete.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadFileTest,
    ::testing::Values(ReadCase{"Empty", 0, UINT64_MAX, 16, 0},
                      ReadCase{"FortyBytesInRecordsOf16", 40, UINT64_MAX, 16, 32},
                      ReadCase{"ShorterThanOneBlock", 15, UINT64_MAX, 16, 0},
                      ReadCase{"Whole", 1000, UINT64_MAX, 1, 1000},
                      ReadCase{"LimitedToMaxBytes", 200, 116, 1, 116},
                      ReadCase{"SmallerThanMaxBytes", 100, 116, 1, 100},
                      ReadCase{"LimitThenBlocks", 200, 40, 16, 32},
                      ReadCase{"LargerThanOneReadCall", 3 << 20, UINT64_MAX, 16, 3 << 20}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileSystemTest, ReadRefusesWhatIsNotARegularFile) {
    dir_.Write("real", "data");
    // The target is a readable plain file, so a refusal can come only from the link itself.
    ASSERT_EQ(0, ::symlink(dir_.File("real").c_str(), dir_.File("link").c_str()));
    ASSERT_EQ(0, ::mkdir(dir_.File("folder").c_str(), 0755));
    ASSERT_EQ(0, ::mkfifo(dir_.File("fifo").c_str(), 0644));  // must not wait for a writer
    for (const char* name : {"missing", "link", "folder", "fifo"}) {
        const std::string path = dir_.File(name);
        ExpectThrows<EFOpenError>([&] { fs_.ReadFile(path, UINT64_MAX, 1); },
                                  "Cannot open file " + path);
    }
}

TEST_F(FileSystemTest, FileLockedByAnotherProcessCannotBeOpenedOrReplaced) {
    const std::string path = dir_.File("p.velp");
    dir_.Write("p.velp", "earlier");
    {
        // The inner scope ends the child's life before the last checks; the lock goes with the
        // process that holds it.
        ChildProcess holder = LockInChild(path);
        ExpectThrows<EFOpenError>([&] { fs_.ReadFile(path, UINT64_MAX, 1); },
                                  "Cannot open file " + path);
        ExpectThrows<EFCreateError>([&] { fs_.ReplaceContents(path, "new"); },
                                    "Cannot create file " + path);
        EXPECT_EQ("earlier", dir_.Read("p.velp"));
        // The refused save must not leave a temporary file next to the target either.
        EXPECT_EQ(NameSet{"p.velp"}, Entries());
        EXPECT_EQ(0, holder.Finish());
    }
    // Once the other process is gone the file is ours again.
    fs_.ReplaceContents(path, "new");
    EXPECT_EQ("new", fs_.ReadFile(path, UINT64_MAX, 1));
}

TEST_F(FileSystemTest, ReplaceWritesExactlyTheNewBytes) {
    const std::string path = dir_.File("p.velp");
    // The length is passed because a literal alone would end at the zero byte; contents are bytes,
    // not C strings.
    fs_.ReplaceContents(path, std::string("a\0b", 3));
    EXPECT_EQ(std::string("a\0b", 3), dir_.Read("p.velp"));
    fs_.ReplaceContents(path, std::string(4096, 'x'));
    fs_.ReplaceContents(path, "short");  // nothing of the longer content stays behind
    EXPECT_EQ("short", dir_.Read("p.velp"));
    // Empty content is a valid save: the file stays and has zero length. It is not treated as a
    // removal.
    fs_.ReplaceContents(path, "");
    EXPECT_TRUE(dir_.Exists("p.velp"));
    EXPECT_EQ("", dir_.Read("p.velp"));
    EXPECT_EQ(NameSet{"p.velp"}, Entries());
}

// The expected mode is 0644 with the umask bits taken away: 077 leaves 0600, and a umask of 0
// still gives 0644, so a new file does not become writable for others.
TEST_F(FileSystemTest, FirstSaveTakesItsPermissionsFromTheUmask) {
    struct Case {
        mode_t umask;
        mode_t expected;
    };
    for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{0, 0644}}) {
        const std::string path = dir_.File("new");
        // The umask belongs to the whole process, so it is changed in a child. The file it creates
        // stays for the parent to inspect.
        const int status = RunInChild([&] {
            ::umask(c.umask);
            fs_.ReplaceContents(path, "x");
            return 0;
        });
        ASSERT_EQ(0, status);
        struct stat st {};
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        // 07777 keeps the permission bits and drops the file type bits that st_mode also carries.
        EXPECT_EQ(c.expected, st.st_mode & 07777) << std::oct << c.umask;
        // Without this the next round would replace an existing file and keep its mode, so it
        // would no longer be a first save.
        ASSERT_EQ(0, ::unlink(path.c_str()));
    }
}

TEST_F(FileSystemTest, ReplaceKeepsThePermissionsOfTheOldFile) {
    dir_.Write("s", "old");
    // 0600 differs from the 0644 a first save gives under a usual umask, so losing the old mode
    // would show.
    ASSERT_EQ(0, ::chmod(dir_.File("s").c_str(), 0600));
    fs_.ReplaceContents(dir_.File("s"), "new");
    struct stat st {};
    ASSERT_EQ(0, ::stat(dir_.File("s").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
}

TEST_F(FileSystemTest, ReplaceLeavesFilesBesideTheTargetAlone) {
    // A hard link, a symbolic link and a plain file at names a save might pick for its
    // temporary file: none of them is opened, emptied or removed.
    dir_.Write("victim", "precious");
    // Emptying or writing p.velp.tmp would change victim as well, since both names share one
    // inode. The symbolic link below would lead to the same file.
    ASSERT_EQ(0, ::link(dir_.File("victim").c_str(), dir_.File("p.velp.tmp").c_str()));
    ASSERT_EQ(0, ::symlink(dir_.File("victim").c_str(), dir_.File("q.velp.tmp").c_str()));
    // This name has the form of a save's own temporary file, yet a save must leave it alone;
    // removing such files is the job of RemoveLeftoverTemporaries.
    dir_.Write(".vel-000000", "leftover");
    for (const char* name : {"p.velp", "q.velp"}) {
        dir_.Write(name, "old");
        fs_.ReplaceContents(dir_.File(name), "new");
        EXPECT_EQ("new", dir_.Read(name));
    }
    // The same must hold for a first save, where there is no old file to replace.
    fs_.ReplaceContents(dir_.File("r.velp"), "first");
    EXPECT_EQ("first", dir_.Read("r.velp"));

    EXPECT_EQ("precious", dir_.Read("victim"));
    EXPECT_EQ("precious", dir_.Read("p.velp.tmp"));
    EXPECT_EQ("leftover", dir_.Read(".vel-000000"));
    const NameSet expected = {"victim", "p.velp.tmp", "q.velp.tmp", ".vel-000000",
                              "p.velp", "q.velp",     "r.velp"};
    EXPECT_EQ(expected, Entries());
}

TEST_F(FileSystemTest, ReplaceSavesNamesThatFillTheFileNameLimit) {
    const long nameMax = ::pathconf(dir_.Path().c_str(), _PC_NAME_MAX);
    ASSERT_GE(nameMax, 255);
    // The lengths surround the point where a temporary name made by adding five characters would
    // stop fitting: 250 + 5 is 255, 251 + 5 is 256. A temporary name that does not grow with the
    // target works for all three.
    for (const std::size_t length : {std::size_t{250}, std::size_t{251}, std::size_t{255}}) {
        // ".velp" takes 5 characters, so the whole name has exactly the wanted length.
        const std::string name = std::string(length - 5, 'n') + ".velp";
        fs_.ReplaceContents(dir_.File(name), "first");
        // The second save covers replacing as well as creating under the long name.
        fs_.ReplaceContents(dir_.File(name), "second");
        EXPECT_EQ("second", dir_.Read(name)) << length;
        EXPECT_EQ(NameSet{name}, Entries()) << length;
        ASSERT_EQ(0, ::unlink(dir_.File(name).c_str()));
    }
}

TEST_F(FileSystemTest, ShortWriteKeepsTheEarlierFileWhole) {
    const std::string path = dir_.File("p.velp");
    const std::string earlier(48, 'e');
    dir_.Write("p.velp", earlier);
    const int status = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);  // write then fails with EFBIG instead of killing us
        // The first 100 of the 1000 bytes fit and the rest do not, so the failure comes after part
        // of the data has been written. The hard limit is lowered as well, which is another reason
        // to do this in a child.
        const rlimit limit{100, 100};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        try {
            fs_.ReplaceContents(path, std::string(1000, 'n'));
        } catch (const EWriteError& e) {
            // Distinct codes tell the outcomes apart: 0 for the right error, 1 for no error, 2 for
            // a limit that could not be set and 3 for a wrong message.
            return std::string(e.what()) == "Stream write error" ? 0 : 3;
        }
        return 1;
    });
    EXPECT_EQ(0, status);
    // The partial data must not have reached the target, and the next check shows that its
    // temporary file is gone as well.
    EXPECT_EQ(earlier, dir_.Read("p.velp"));
    EXPECT_EQ(NameSet{"p.velp"}, Entries());
}

TEST_F(FileSystemTest, FailedFirstSaveLeavesNoFileBehind) {
    const std::string path = dir_.File("settings");
    const int status = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{10, 10};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        try {
            fs_.ReplaceContents(path, std::string(116, 's'));
        } catch (const EWriteError&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(0, status);
    // With no earlier file the folder must be empty again: neither a short "settings" nor a
    // temporary file.
    EXPECT_EQ(NameSet{}, Entries());
}

// One scenario run twice, with and without a file at the target, because the state that must
// survive the crash differs: the old bytes or no file at all.
struct CrashCase {
    const char* label;
    bool earlierFile;
};

void PrintTo(const CrashCase& c, std::ostream* os) {
    *os << c.label;
}

class ReplaceCrashTest : public FileSystemTest, public ::testing::WithParamInterface<CrashCase> {};

TEST_P(ReplaceCrashTest, CrashWhileWritingLeavesTheTargetAsItWas) {
    const std::string earlier(48, 'e');
    if (GetParam().earlierFile) dir_.Write("settings", earlier);
    const std::string path = dir_.File("settings");
    // The file size limit kills the child in the middle of its write, as a crash would.
    const int status = RunInChild([&] {
        ::signal(SIGXFSZ, SIG_DFL);
        // SIGXFSZ ends a process with a core dump by default, and a core file could land in a
        // folder. A limit of zero prevents that.
        const rlimit noCore{0, 0};
        // The save needs 116 bytes and may write 60, so the signal arrives with the temporary file
        // partly written. The earlier file, at 48 bytes, was written by the parent and is not
        // affected.
        const rlimit limit{60, 60};
        if (::setrlimit(RLIMIT_CORE, &noCore) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 2;
        }
        fs_.ReplaceContents(path, std::string(116, 's'));
        return 1;
    });
    // Returning from the body would give 1 or 2; -1 is the result for a child that was killed.
    ASSERT_EQ(-1, status) << "the child was meant to die in its write";

    NameSet names = Entries();
    if (GetParam().earlierFile) {
        EXPECT_EQ(earlier, dir_.Read("settings"));
        names.erase("settings");
    } else {
        EXPECT_FALSE(dir_.Exists("settings"));  // not even an empty one
    }
    // What the crash left is one temporary file that no project listing would show.
    ASSERT_EQ(1u, names.size());
    const std::string left = *names.begin();
    EXPECT_EQ(0u, left.rfind(".vel-", 0)) << left;
    // The search starts after the leading dot, so a second dot, and with it any extension such as
    // .velp, is ruled out.
    EXPECT_EQ(std::string::npos, left.find('.', 1)) << left;

    // The next start removes it, and only it.
    EXPECT_EQ(1, fs_.RemoveLeftoverTemporaries(dir_.Path()));
    EXPECT_FALSE(dir_.Exists(left));
    EXPECT_EQ(GetParam().earlierFile ? NameSet{"settings"} : NameSet{}, Entries());
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplaceCrashTest,
                         ::testing::Values(CrashCase{"NoEarlierFile", false},
                                           CrashCase{"EarlierFile", true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileSystemTest, ReplaceNeverWritesThroughASymbolicLink) {
    dir_.Write("victim", "precious");
    ASSERT_EQ(0, ::symlink(dir_.File("victim").c_str(), dir_.File("p.velp").c_str()));
    ExpectThrows<EFCreateError>([&] { fs_.ReplaceContents(dir_.File("p.velp"), "new"); },
                                "Cannot create file " + dir_.File("p.velp"));
    EXPECT_EQ("precious", dir_.Read("victim"));
    struct stat st {};
    // lstat describes the link itself, where stat would follow it to victim. The link must still
    // be there, not a plain file in its place.
    ASSERT_EQ(0, ::lstat(dir_.File("p.velp").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A dangling link is refused too rather than replaced.
    ASSERT_EQ(0, ::symlink(dir_.File("nowhere").c_str(), dir_.File("d.velp").c_str()));
    ExpectThrows<EFCreateError>([&] { fs_.ReplaceContents(dir_.File("d.velp"), "new"); },
                                "Cannot create file " + dir_.File("d.velp"));
    // Opening with O_CREAT through a dangling link would create its target, so the target must
    // still be missing.
    EXPECT_FALSE(dir_.Exists("nowhere"));
    EXPECT_EQ((NameSet{"victim", "p.velp", "d.velp"}), Entries());
}

// Four kinds of unsuitable place give the same exception: a folder, a fifo, a missing parent, and
// a parent that is a plain file. The fifo also shows that the save does not wait for a reader.
TEST_F(FileSystemTest, ReplaceRefusesPlacesThatCannotHoldTheFile) {
    ASSERT_EQ(0, ::mkdir(dir_.File("folder").c_str(), 0755));
    ASSERT_EQ(0, ::mkfifo(dir_.File("fifo.velp").c_str(), 0644));
    dir_.Write("file", "");
    for (const std::string& path : {dir_.File("folder"), dir_.File("fifo.velp"),
                                    dir_.File("missing/p.velp"), dir_.File("file/p.velp")}) {
        ExpectThrows<EFCreateError>([&] { fs_.ReplaceContents(path, "x"); },
                                    "Cannot create file " + path);
    }
    EXPECT_EQ((NameSet{"folder", "fifo.velp", "file"}), Entries());
    EXPECT_EQ("", dir_.Read("file"));
}

TEST_F(FileSystemTest, NoRoomForTheTemporaryFileKeepsTheEarlierFile) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers' runtime needs file descriptors of its own";
#endif
    const std::string path = dir_.File("p.velp");
    dir_.Write("p.velp", "earlier");
    // With one descriptor left the target opens but the temporary file cannot be made.
    const int status = RunInChild([&] {
        // A low limit keeps the loop that uses up the descriptors short.
        const rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
        int last = -1;
        // Copies descriptor 0 until the table is full. last is then the one descriptor to give
        // back, and the EMFILE check makes sure the loop stopped for want of room and not because
        // descriptor 0 was closed.
        for (int fd; (fd = ::dup(0)) >= 0;) last = fd;
        if (last < 0 || errno != EMFILE) return 3;
        ::close(last);
        try {
            fs_.ReplaceContents(path, "new");
        } catch (const EFCreateError& e) {
            return std::string(e.what()) == "Cannot create file " + path ? 0 : 4;
        }
        return 1;
    });
    EXPECT_EQ(0, status);
    EXPECT_EQ("earlier", dir_.Read("p.velp"));
    EXPECT_EQ(NameSet{"p.velp"}, Entries());
}

TEST_F(FileSystemTest, FileExistsForAnythingButAFolder) {
    dir_.Write("f", "");
    ASSERT_EQ(0, ::mkdir(dir_.File("d").c_str(), 0755));
    // The target is missing but the name is taken, so FileExists must look at the link and not at
    // what it points to.
    ASSERT_EQ(0, ::symlink("nowhere", dir_.File("dangling").c_str()));
    EXPECT_TRUE(fs_.FileExists(dir_.File("f")));
    EXPECT_TRUE(fs_.FileExists(dir_.File("dangling")));
    EXPECT_FALSE(fs_.FileExists(dir_.File("d")));
    EXPECT_FALSE(fs_.FileExists(dir_.File("missing")));
}

TEST_F(FileSystemTest, ListDirectoryMarksOnlyPlainFilesRegular) {
    dir_.Write("a.velp", "");
    ASSERT_EQ(0, ::mkdir(dir_.File("b.velp").c_str(), 0755));
    ASSERT_EQ(0, ::symlink(dir_.File("a.velp").c_str(), dir_.File("c.velp").c_str()));
    ASSERT_EQ(0, ::symlink("nowhere", dir_.File("d.velp").c_str()));
    ASSERT_EQ(0, ::mkfifo(dir_.File("e.velp").c_str(), 0644));

    std::map<std::string, bool> seen;
    // Every returned name goes into the map, so an unexpected one such as "." or ".." would fail
    // the comparison too.
    for (const DirEntry& e : fs_.ListDirectory(dir_.Path())) seen[e.Name] = e.IsRegularFile;
    const std::map<std::string, bool> expected = {{"a.velp", true},
                                                  {"b.velp", false},
                                                  {"c.velp", false},
                                                  {"d.velp", false},
                                                  {"e.velp", false}};
    EXPECT_EQ(expected, seen);
    // A folder that cannot be listed gives an empty list and no exception, so a caller cannot tell
    // it from an empty folder.
    EXPECT_TRUE(fs_.ListDirectory(dir_.File("missing")).empty());
}

TEST_F(FileSystemTest, DeleteReportsWhetherTheFileWent) {
    dir_.Write("f", "x");
    EXPECT_TRUE(fs_.RemoveFile(dir_.File("f")));
    EXPECT_FALSE(dir_.Exists("f"));
    // Removing a missing file reports false and does not throw.
    EXPECT_FALSE(fs_.RemoveFile(dir_.File("f")));
}

TEST_F(FileSystemTest, RenameNeverReplaces) {
    dir_.Write("a", "A");
    dir_.Write("b", "B");
    // A plain POSIX rename would silently replace "b". Here the refusal must leave both files with
    // their own content.
    EXPECT_FALSE(fs_.RenameNoReplace(dir_.File("a"), dir_.File("b")));
    EXPECT_EQ("A", dir_.Read("a"));
    EXPECT_EQ("B", dir_.Read("b"));
    // A missing source gives the same false as a taken target, so the result alone does not tell
    // the two apart.
    EXPECT_FALSE(fs_.RenameNoReplace(dir_.File("missing"), dir_.File("c")));
    EXPECT_FALSE(dir_.Exists("c"));

    EXPECT_TRUE(fs_.RenameNoReplace(dir_.File("a"), dir_.File("c")));
    EXPECT_FALSE(dir_.Exists("a"));
    EXPECT_EQ("A", dir_.Read("c"));
}

TEST_F(FileSystemTest, LeftoverTemporariesGoAndNothingElse) {
    dir_.Write("outside", "kept");
    struct Entry {
        const char* name;
        std::function<void(const std::string&)> make;
        bool removed;
    };
    const auto file = [](const std::string& path) {
        // If open fails it returns -1, and close(-1) fails in turn, so one assertion covers both
        // calls.
        ASSERT_EQ(0, ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0600)));
    };
    // A leftover is ".vel-" plus exactly six letters or digits, in that case. The last three names
    // fit this form, so it is their type, link, folder or fifo, that must keep them. removed says
    // what the cleanup is expected to do.
    const std::vector<Entry> entries = {
        {".vel-Ab3xYz", file, true},
        {".vel-000000", file, true},
        {".vel-Ab3xY", file, false},    // one letter short
        {".vel-Ab3xYz9", file, false},  // one too many
        {".vel-Ab3-Yz", file, false},   // not a letter or digit
        {"x.vel-Ab3xYz", file, false},
        {".VEL-Ab3xYz", file, false},
        {"Work.velp", file, false},
        {"settings", file, false},
        {".vel-LinkTo",
         [&](const std::string& path) {
             ASSERT_EQ(0, ::symlink(dir_.File("outside").c_str(), path.c_str()));
         },
         false},
        {".vel-Folder", [](const std::string& path) { ASSERT_EQ(0, ::mkdir(path.c_str(), 0700)); },
         false},
        {".vel-FifoAb", [](const std::string& path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600)); },
         false},
    };
    std::vector<Entry> all = entries;
    // Giving a file to another user needs root, so without it this case is left out. The name fits
    // the form and the file is plain, which leaves the owner as the reason to keep it.
    if (::geteuid() == 0) {
        // Another user's file in a shared folder is not this copy's to remove.
        all.push_back({".vel-Others",
                       [&](const std::string& path) {
                           file(path);
                           ASSERT_EQ(0, ::chown(path.c_str(), 65534, 65534));
                       },
                       false});
    }
    // Both expectations are built from the table as the entries are made, so a new row needs no
    // change further down.
    NameSet kept = {"outside"};
    int removable = 0;
    for (const Entry& e : all) {
        e.make(dir_.File(e.name));
        if (e.removed) {
            ++removable;
        } else {
            kept.insert(e.name);
        }
    }

    EXPECT_EQ(removable, fs_.RemoveLeftoverTemporaries(dir_.Path()));
    EXPECT_EQ(kept, Entries());
    // Following .vel-LinkTo would have touched this file.
    EXPECT_EQ("kept", dir_.Read("outside"));
    // A second run finds nothing to do, and the missing folder below counts as nothing to do as
    // well.
    EXPECT_EQ(0, fs_.RemoveLeftoverTemporaries(dir_.Path()));
    EXPECT_EQ(0, fs_.RemoveLeftoverTemporaries(dir_.File("missing/")));
}

// A save in place reads the begin before the length; with relatime that read would set
// the access time after every write, one more inode update a minute.
TEST_F(FileSystemTest, ASaveInPlaceLeavesTheAccessTimeAlone) {
    const std::string path = dir_.File("Work.velp");
    dir_.Write("Work.velp", "0123456789abcdef");
    // Accessed long before its last change: the state every save finds.
    const auto accessedLongAgo = [&] {
        // The first entry is the access time, set to second 1000000; the second sets the
        // modification time to now. With relatime, an access time older than the last change is
        // updated by the next read, so an ordinary read would show.
        const timespec times[2] = {{1'000'000, 0}, {0, UTIME_NOW}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const auto accessed = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_atim.tv_sec;
    };
    accessedLongAgo();
    (void)dir_.Read("Work.velp");
    // An ordinary read left the time alone, for example under noatime, so the check below would
    // pass whatever the save does.
    if (accessed() == 1'000'000) GTEST_SKIP() << "this file system never sets access times";

    // The trial read has moved the access time, so it must be set back before the save is
    // measured.
    accessedLongAgo();
    // The file is 16 bytes long and begins with "01234567", as the call expects. The patch then
    // turns the last eight bytes, "89abcdef", into "LLLLLLLL" and leaves the first eight.
    ASSERT_TRUE(fs_.PatchContents(path, 16, 8, "01234567", "LLLLLLLL"));
    // The time is read before dir_.Read, which would itself change it.
    EXPECT_EQ(accessed(), 1'000'000);
    EXPECT_EQ(dir_.Read("Work.velp"), "01234567LLLLLLLL");
}

TEST(DefaultFileSystemTest, IsOneObject) {
    // Comparing addresses shows that both calls return a reference to the same object and not to a
    // new one each time.
    EXPECT_EQ(&DefaultFileSystem(), &DefaultFileSystem());
}

}  // namespace
}  // namespace vel
