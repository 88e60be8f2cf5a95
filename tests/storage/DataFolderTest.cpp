// Where the files go: the program's folder when it takes a file, else the user's own.

#include "storage/DataFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/Errors.h"
#include "platform/SystemReason.h"
#include "tests/support/FileSystemWrapper.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// The real file system, except that one folder takes no new file.
class RefusingFolder final : public test::FileSystemWrapper {
public:
    // The folder must come with its trailing slash, as program_ does. The check in
    // CreateTemporaryBeside compares leading characters only, so without the slash a sibling such
    // as "program2/" would be refused too.
    RefusingFolder(const std::string& dir) : FileSystemWrapper(DefaultFileSystem()), dir_(dir) {}
    std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string& path,
                                                        std::string& tmpPath) override {
        // The throw comes before any file is made. The reason given here is the text the tests
        // later expect in Refusal, "Access denied".
        if (path.compare(0, dir_.size(), dir_) == 0) throw EFCreateError(path, kReasonAccessDenied);
        return FileSystemWrapper::CreateTemporaryBeside(path, tmpPath);
    }

private:
    std::string dir_;
};

// Collects just the names directly in the folder, without going into subfolders. A set makes two
// snapshots comparable whatever order the directory iterator gives.
std::set<std::string> Entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

class DataFolderTest : public ::testing::Test {
protected:
    // Only the program's folder is made. The user's folder stays a mere path, so a test can tell
    // whether ChooseDataFolder created it. Both strings end in "/" because Dir is compared with
    // them character by character.
    DataFolderTest() {
        std::filesystem::create_directory(root_.File("program"));
        program_ = root_.File("program") + "/";
        user_ = root_.File("home/.local/share/veltrum") + "/";
    }
    test::TempDir root_;
    std::string program_;
    std::string user_;
};

TEST_F(DataFolderTest, AFolderThatTakesAFileStaysAndKeepsNothingOfTheProbe) {
    root_.Write("program/settings", "s");
    // Taken before the call, so a probe file left behind would show up as an extra name.
    const std::set<std::string> before = Entries(program_);
    const DataFolder chosen = ChooseDataFolder(DefaultFileSystem(), program_, user_, true);
    EXPECT_EQ(chosen.Dir, program_);
    EXPECT_EQ(chosen.Refusal, "");
    EXPECT_FALSE(chosen.FirstUse);
    EXPECT_EQ(Entries(program_), before);
    EXPECT_EQ(root_.Read("program/settings"), "s");
    // Even with Make true, a usable program folder must not cause the user's folder or its parents
    // to be created.
    EXPECT_FALSE(std::filesystem::exists(root_.File("home")));
}

TEST_F(DataFolderTest, AFolderThatTakesNoFileGivesWayToTheUsersOwn) {
    RefusingFolder fs(program_);
    const struct {
        const char* What;
        bool Make;
        bool SettingsThere;  // an earlier run saved there
        bool UserDirThere;
        bool Moved;
        bool FirstUse;
    } cases[] = {
        {"first time: made and said", true, false, false, true, true},
        {"later times: said no more", true, true, true, true, false},
        {"the reader makes nothing", false, false, false, false, false},
        {"the reader takes a folder that holds something", false, true, true, true, false},
    };
    // All rows meet the same refusing folder and differ in what the user's side holds and whether
    // the call may create it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // The rows share one root, and the first row makes the user's folder. Left there, it would
        // turn the third row into a different case.
        std::filesystem::remove_all(root_.File("home"));
        if (c.UserDirThere) std::filesystem::create_directories(user_);
        if (c.SettingsThere) root_.Write("home/.local/share/veltrum/settings", "s");
        const DataFolder chosen = ChooseDataFolder(fs, program_, user_, c.Make);
        EXPECT_EQ(chosen.Dir, c.Moved ? user_ : program_);
        // A refusal is reported only together with a move. In the third row the program's folder
        // refuses as well, yet it stays chosen and Refusal is empty.
        EXPECT_EQ(chosen.Refusal, c.Moved ? "Access denied" : "");
        EXPECT_EQ(chosen.FirstUse, c.FirstUse);
        // For the third row this is false || false, so the reader must leave no folder behind.
        EXPECT_EQ(std::filesystem::is_directory(user_), c.Make || c.UserDirThere);
#ifndef _WIN32
        // Where UserDirThere is set, the test itself made the folders with the process's usual
        // permissions, so their mode says nothing about ChooseDataFolder.
        if (c.Make && !c.UserDirThere) {
            // Made for this user alone, the parents it made as well.
            for (const std::string& made : {user_, root_.File("home")}) {
                const auto perms = std::filesystem::status(made).permissions();
                // The mask keeps the nine read, write and execute bits, and the result must be
                // 0700.
                EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all)
                    << made;
            }
        }
#endif
    }
}

TEST_F(DataFolderTest, WithNoUserFolderToHaveTheProgramsFolderStays) {
    RefusingFolder fs(program_);
    // A plain file called "home" makes it impossible to create the folders below it. The loop's
    // empty string covers the other case, that of no user folder being named at all.
    root_.Write("home", "a file where the folder would go");
    for (const std::string& user : {std::string(), user_}) {
        const DataFolder chosen = ChooseDataFolder(fs, program_, user, true);
        EXPECT_EQ(chosen.Dir, program_);
        EXPECT_EQ(chosen.Refusal, "");
    }
}

TEST(DataFolderNoticeTest, SaysWhyAndWhere) {
    // The three values are Dir, Refusal and FirstUse. The refusal ends up in the brackets of the
    // first line and Dir in the second, while the program's folder is passed separately.
    const DataFolder chosen{"/home/u/.local/share/veltrum/", "Access denied", true};
    EXPECT_EQ(DataFolderNotice("/opt/veltrum/", chosen),
              "Veltrum cannot save in its own folder /opt/veltrum/ (Access denied).\n"
              "Your projects and settings are kept in /home/u/.local/share/veltrum/ instead.");
}

}  // namespace
}  // namespace vel
