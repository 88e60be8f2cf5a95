// A save that has returned survives a power cut: the fault-injection file system
// forgets whatever was not synced, and what it finds must be the new content.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "tests/support/FaultInjectionFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::FaultInjectionFileSystem;

std::set<std::string> Entries(const test::TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// A save put together from the steps, with some left out. The double must catch each
// omission, or the durable-save tests below could not fail.
struct OmissionCase {
    const char* what;
    bool earlier;          // an earlier file was there, synced
    bool syncFile;         // the new file synced before the rename
    bool syncFolder;       // the folder synced after it
    const char* afterCut;  // nullptr: no file
};

TEST(FaultInjectionFileSystemTest, APowerCutFindsWhatASaveWithoutItsSyncsLost) {
    const OmissionCase cases[] = {
        {"every step", true, true, true, "new"},
        {"every step, first save", false, true, true, "new"},
        {"no file sync: the rename holds, the bytes do not", true, false, true, ""},
        {"no file sync, first save", false, false, true, ""},
        {"no folder sync: the rename is undone", true, true, false, "old"},
        {"no folder sync, first save: no file", false, true, false, nullptr},
        {"neither", true, false, false, "old"},
    };
    for (const OmissionCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        FaultInjectionFileSystem fs(DefaultFileSystem());
        const std::string path = dir.File("Work.velp");
        if (c.earlier) {
            fs.ReplaceContents(path, "old");  // whole and synced
        }
        std::string tmp;
        std::unique_ptr<WritableFile> file = fs.CreateTemporaryBeside(path, tmp);
        ASSERT_TRUE(file->Append("new"));
        if (c.syncFile) {
            ASSERT_TRUE(file->Sync());
        }
        ASSERT_TRUE(file->Close());
        ASSERT_TRUE(fs.RenameReplacing(tmp, path));
        if (c.syncFolder) {
            ASSERT_TRUE(fs.SyncFolder(ExtractFilePath(path)));
        }
        ASSERT_EQ(dir.Read("Work.velp"), "new");

        fs.DropUnsyncedData();
        if (c.afterCut) {
            EXPECT_EQ(Entries(dir), std::set<std::string>{"Work.velp"});
            EXPECT_EQ(dir.Read("Work.velp"), c.afterCut);
        } else {
            EXPECT_EQ(Entries(dir), std::set<std::string>{});
        }
    }
}

TEST(FaultInjectionFileSystemTest, AFileNeverRenamedOrItsFolderNeverSyncedIsGone) {
    test::TempDir dir;
    FaultInjectionFileSystem fs(DefaultFileSystem());
    std::string tmp;
    std::unique_ptr<WritableFile> file = fs.CreateTemporaryBeside(dir.File("Work.velp"), tmp);
    ASSERT_TRUE(file->Append("half"));
    ASSERT_TRUE(file->Sync());
    file.reset();  // a crash before the rename
    ASSERT_EQ(Entries(dir).size(), 1u);
    fs.DropUnsyncedData();
    EXPECT_EQ(Entries(dir), std::set<std::string>{});
}

struct SaveCase {
    const char* what;
    const char* earlier;  // nullptr: first save
    std::string data;
};

TEST(DurableSaveTest, AReturnedSaveSurvivesAPowerCut) {
    const SaveCase cases[] = {
        {"first save", nullptr, "records"},
        {"over an earlier file", "earlier content", "records"},
        {"an empty list over an earlier file", "earlier content", ""},
        {"a large file", "earlier", std::string(1 << 20, 'r')},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        if (c.earlier) dir.Write("Work.velp", c.earlier);
        FaultInjectionFileSystem fs(DefaultFileSystem());
        const std::string path = dir.File("Work.velp");

        fs.ReplaceContents(path, c.data);
        fs.DropUnsyncedData();
        EXPECT_EQ(Entries(dir), std::set<std::string>{"Work.velp"});
        EXPECT_EQ(dir.Read("Work.velp"), c.data);

        // In this order: the bytes on the disk before the new name, the name before
        // the save returns.
        ASSERT_EQ(fs.Events.size(), 3u);
        const std::string tmp = fs.Events[0].substr(std::string("sync ").size());
        EXPECT_EQ(fs.Events[0], "sync " + tmp);
        EXPECT_EQ(fs.Events[1], "replace " + tmp + " " + path);
        EXPECT_EQ(fs.Events[2], "syncdir " + dir.Path());
        EXPECT_EQ(ExtractFilePath(tmp), dir.Path());
    }
}

}  // namespace
}  // namespace vel
