/*
 * Checks how names in a shared folder are told apart and how SharedCopy keeps copies of the local
 * projects there. Saves, renames and deletes go through mirrored_, which passes them on to the
 * copy given to SetCopy; copying may still be going on when such a call returns, so the tests wait
 * with WaitIdle before looking at the result. The two sides have separate folders and file
 * systems, so a fault can hit the copy and leave the local save alone. Copies go into a subfolder
 * named after the id in the configuration.
 */
#include "storage/SharedCopy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "storage/MirroredFileSystem.h"
#include "storage/SharedFolderNames.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using namespace std::chrono_literals;

struct NameCase {
    const char* Name;
    SharedNameKind Kind;
};

// GoogleTest finds this by argument type and shows the file name when a case fails.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.Name << '"';
}

// The ending counts in any letter case but must come last and have a name before it, so
// "Acme.velp.part" and ".velp" are ignored. A leading ".vel-" does not rule a project out if the
// name also ends in ".velp". Conflict copies keep the ordinary ending, so the ending alone would
// take them for projects.
const NameCase kNameCases[] = {
    {"Acme.velp", SharedNameKind::Project},
    {"Acme.VELP", SharedNameKind::Project},
    {"Acme.velnotes", SharedNameKind::Notes},
    {"machine.ini", SharedNameKind::Description},
    {".velp", SharedNameKind::Ignored},
    {"settings", SharedNameKind::Ignored},
    {"options.ini", SharedNameKind::Ignored},
    {".vel-a1B2c3", SharedNameKind::Ignored},
    {".vel-project.velp", SharedNameKind::Project},
    {".stfolder", SharedNameKind::Ignored},
    {".stignore", SharedNameKind::Ignored},
    {".stversions", SharedNameKind::Ignored},
    {".syncthing.Acme.velp.tmp", SharedNameKind::Ignored},
    {"~syncthing~Acme.velp.tmp", SharedNameKind::Ignored},
    {".Acme.velp.~1a2b3c4d", SharedNameKind::Ignored},
    {"._sync_abc.db", SharedNameKind::Ignored},
    {".owncloudsync.log", SharedNameKind::Ignored},
    {".dropbox.cache", SharedNameKind::Ignored},
    {"Acme.velp.part", SharedNameKind::Ignored},
    {"Acme.velp~", SharedNameKind::Ignored},
    {"~$Acme.velp", SharedNameKind::Ignored},
    {"Acme.sync-conflict-20261231-120000-ABCDEFG.velp", SharedNameKind::ConflictCopy},
    {"Acme (conflicted copy 2026-12-31).velp", SharedNameKind::ConflictCopy},
    {"Acme (Ann's conflicted copy 2026-12-31).velp", SharedNameKind::ConflictCopy},
    {"Acme_conflict-20261231-120000.velp", SharedNameKind::ConflictCopy},
    {"machine.sync-conflict-20261231-120000-ABCDEFG.ini", SharedNameKind::ConflictCopy},
};

class SharedNameCases : public testing::TestWithParam<NameCase> {};

TEST_P(SharedNameCases, AreToldApart) {
    EXPECT_EQ(ClassifySharedName(GetParam().Name), GetParam().Kind);
}

INSTANTIATE_TEST_SUITE_P(Table, SharedNameCases, testing::ValuesIn(kNameCases));

// Only the ending goes; a comma, a space or a dot inside the name stays.
TEST(SharedFolderNames, ProjectNameIsTheFileNameLessItsEnding) {
    EXPECT_EQ(SharedProjectName("Acme, Inc.velp"), "Acme, Inc");
    EXPECT_EQ(SharedProjectName("Acme.VELP"), "Acme");
    EXPECT_EQ(SharedProjectName("Acme.velnotes"), "Acme");
}

class SharedCopyTest : public testing::Test {
protected:
    // An empty folder means shared_. The copy starts on what is already in local_ as soon as it is
    // made, so files and clock have to be set up before this call. The id must stay equal to kId
    // without its slash, or the tests would look in the wrong subfolder.
    std::unique_ptr<SharedCopy> MakeCopy(std::string folder = {}) {
        return std::make_unique<SharedCopy>(
            sharedFs_, clock_,
            SharedCopyConfig{local_.Path(), folder.empty() ? shared_.Path() : folder,
                             "0123456789abcdef", "office", "1.0"});
    }

    // Looks directly below shared_, so tests that give MakeCopy another folder have to build the
    // path themselves.
    std::string Copied(const std::string& name) const { return shared_.Read(kId + name); }

    static inline const std::string kId = "0123456789abcdef/";
    test::TempDir local_, shared_;
    test::FaultyFileSystem fs_;        // the local folder's
    test::FaultyFileSystem sharedFs_;  // what the copy writes with
    test::FakeClock clock_;
    // Declared last so that it is destroyed first: it owns the copy given to SetCopy, and that
    // copy uses sharedFs_ and clock_.
    MirroredFileSystem mirrored_{fs_, local_.Path()};
};

TEST_F(SharedCopyTest, CopiesEveryProjectAndItsNotesAtStartAndNothingElse) {
    local_.Write("Acme.velp", std::string(32, 'a'));
    local_.Write("Acme.velnotes", "notes");
    local_.Write("Empty.velp", "");
    local_.Write("settings", std::string(116, 's'));
    local_.Write("options.ini", "[Away]\n");
    auto copy = MakeCopy();
    ASSERT_TRUE(copy->WaitIdle(10s));
    EXPECT_EQ(Copied("Acme.velp"), std::string(32, 'a'));
    EXPECT_EQ(Copied("Acme.velnotes"), "notes");
    // A project of zero bytes is still a project and must not be skipped.
    EXPECT_TRUE(shared_.Exists(kId + "Empty.velp"));
    EXPECT_FALSE(shared_.Exists(kId + "settings"));
    EXPECT_FALSE(shared_.Exists(kId + "options.ini"));
    const std::string description = Copied("machine.ini");
    EXPECT_NE(description.find("Format=1\n"), std::string::npos) << description;
    EXPECT_NE(description.find("Label=office\n"), std::string::npos) << description;
    EXPECT_NE(description.find("Version=1.0\n"), std::string::npos) << description;
    EXPECT_NE(description.find("LastWrite=20"), std::string::npos) << description;
    EXPECT_TRUE(copy->Status().Reachable);
    EXPECT_EQ(SharedCopyStatusText(copy->Status(), copy->Copying()), "Shared folder: up to date");
}

TEST_F(SharedCopyTest, FollowsSavesDeletesAndRenamesThroughTheLocalFileSystem) {
    auto copy = MakeCopy();
    ASSERT_TRUE(copy->WaitIdle(10s));
    // Handed over only after the first round is done, so whatever appears from here on was caused
    // by the calls below.
    mirrored_.SetCopy(std::move(copy));
    mirrored_.ReplaceContents(local_.File("Acme.velp"), std::string(16, '1'));
    mirrored_.ReplaceContents(local_.File("Beta.velp"), std::string(16, '2'));
    mirrored_.ReplaceContents(local_.File("options.ini"), "[Away]\n");
    ASSERT_TRUE(mirrored_.Copy()->WaitIdle(10s));
    EXPECT_EQ(Copied("Acme.velp"), std::string(16, '1'));
    EXPECT_EQ(Copied("Beta.velp"), std::string(16, '2'));
    EXPECT_FALSE(shared_.Exists(kId + "options.ini"));

    // A rename has to do two things on the shared side: take away the copy under the old name and
    // make one under the new.
    ASSERT_TRUE(mirrored_.RenameNoReplace(local_.File("Acme.velp"), local_.File("Gamma.velp")));
    ASSERT_TRUE(mirrored_.RemoveFile(local_.File("Beta.velp")));
    ASSERT_TRUE(mirrored_.Copy()->WaitIdle(10s));
    EXPECT_FALSE(shared_.Exists(kId + "Acme.velp"));
    EXPECT_FALSE(shared_.Exists(kId + "Beta.velp"));
    EXPECT_EQ(Copied("Gamma.velp"), std::string(16, '1'));
}

TEST_F(SharedCopyTest, AStartRemovesCopiesOfProjectsNoLongerHere) {
    // The subfolder is made by hand to stand for what an earlier run left behind.
    std::filesystem::create_directory(shared_.File(kId));
    shared_.Write(kId + "Gone.velp", std::string(16, 'g'));
    // This name is neither a project nor notes, so the cleanup must leave it even though nothing
    // local matches it.
    shared_.Write(kId + ".stfolder-like", "x");
    local_.Write("Here.velp", std::string(16, 'h'));
    auto copy = MakeCopy();
    ASSERT_TRUE(copy->WaitIdle(10s));
    EXPECT_FALSE(shared_.Exists(kId + "Gone.velp"));
    EXPECT_TRUE(shared_.Exists(kId + ".stfolder-like"));
    EXPECT_EQ(Copied("Here.velp"), std::string(16, 'h'));
}

TEST_F(SharedCopyTest, AFolderThatIsNotThereIsNeverMadeAndIsTriedAgainAtTheNextSave) {
    const std::string missing = shared_.Path() + "drive/";
    local_.Write("Acme.velp", std::string(16, '1'));
    // Has to come before MakeCopy, because the first attempt is made at once and its failure sets
    // the time in the status. The fraction .5 is noon, and three minutes more give 12:03.
    clock_.Set(46000.5 + 3 * kOneMinute);  // 12:03
    mirrored_.SetCopy(MakeCopy(missing));
    ASSERT_TRUE(mirrored_.Copy()->WaitIdle(10s));
    EXPECT_FALSE(std::filesystem::exists(missing));
    SharedCopyStatus status = mirrored_.Copy()->Status();
    EXPECT_FALSE(status.Reachable);
    EXPECT_NE(status.Reason.find("drive"), std::string::npos) << status.Reason;
    EXPECT_EQ(SharedCopyStatusText(status, false), "Shared folder: not reachable since 12:03");

    // The local save is untouched by it.
    mirrored_.ReplaceContents(local_.File("Acme.velp"), std::string(32, '2'));
    EXPECT_EQ(local_.Read("Acme.velp"), std::string(32, '2'));
    ASSERT_TRUE(mirrored_.Copy()->WaitIdle(10s));
    EXPECT_EQ(mirrored_.Copy()->Status().UnreachableSince, status.UnreachableSince);

    // The drive comes back: the next save of anything copies all that waited.
    std::filesystem::create_directory(missing);
    // Written past mirrored_, so the copy hears nothing of Beta until the save of the same bytes
    // below.
    local_.Write("Beta.velp", std::string(16, 'b'));
    mirrored_.ReplaceContents(local_.File("options.ini"), "[Away]\n");
    mirrored_.ReplaceContents(local_.File("Beta.velp"), std::string(16, 'b'));
    ASSERT_TRUE(mirrored_.Copy()->WaitIdle(10s));
    EXPECT_TRUE(mirrored_.Copy()->Status().Reachable);
    // Acme was last saved while the folder was missing and not since, so finding its 32 bytes here
    // shows that the failed copy was made up for later.
    EXPECT_EQ(shared_.Read("drive/" + kId + "Acme.velp"), std::string(32, '2'));
    EXPECT_EQ(shared_.Read("drive/" + kId + "Beta.velp"), std::string(16, 'b'));
}

TEST_F(SharedCopyTest, ALookFindsAFolderGoneAwayWithoutASaveAndCopiesAllWhenOneIsBack) {
    const std::string drive = shared_.Path() + "drive/";
    std::filesystem::create_directory(drive);
    local_.Write("Acme.velp", std::string(16, '1'));
    mirrored_.SetCopy(MakeCopy(drive));
    SharedCopy& copy = *mirrored_.Copy();
    ASSERT_TRUE(copy.WaitIdle(10s));
    int told = 0;
    bool copyingWhenTold = false;
    // Set after the first round so that its notices are not counted. The counter is a plain int,
    // so it is read only after WaitIdle has returned. The flag stays true once any notice arrives
    // while Copying still says yes, as a listener that redraws the status then would show an
    // outdated text.
    copy.SetStatusListener([&] {
        ++told;
        copyingWhenTold = copyingWhenTold || copy.Copying();
    });

    // While all is well a look writes nothing and has nothing to tell.
    const int writes = sharedFs_.ReplaceCalls;
    copy.Look();
    ASSERT_TRUE(copy.WaitIdle(10s));
    EXPECT_EQ(sharedFs_.ReplaceCalls, writes);
    EXPECT_EQ(told, 0);

    // A copy that changes nothing in the status still ends "copying".
    mirrored_.ReplaceContents(local_.File("Acme.velp"), std::string(32, '2'));
    ASSERT_TRUE(copy.WaitIdle(10s));
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(copyingWhenTold);
    EXPECT_EQ(SharedCopyStatusText(copy.Status(), copy.Copying()), "Shared folder: up to date");

    clock_.Set(46000.5 + 3 * kOneMinute);  // 12:03
    // Moved away with its contents, so the folder made later under the old name starts out empty.
    std::filesystem::rename(drive, shared_.Path() + "moved");
    copy.Look();
    ASSERT_TRUE(copy.WaitIdle(10s));
    // One more notice than before: the look alone found the loss, with no save to trigger it.
    EXPECT_EQ(told, 2);
    const SharedCopyStatus status = copy.Status();
    EXPECT_NE(status.Reason.find("drive"), std::string::npos) << status.Reason;
    EXPECT_EQ(SharedCopyStatusText(status, copy.Copying()),
              "Shared folder: not reachable since 12:03");
    EXPECT_FALSE(std::filesystem::exists(drive));

    // Another, empty folder in its place: every project is copied into it.
    std::filesystem::create_directory(drive);
    clock_.Set(46000.5 + 9 * kOneMinute);
    copy.Look();
    ASSERT_TRUE(copy.WaitIdle(10s));
    EXPECT_EQ(SharedCopyStatusText(copy.Status(), copy.Copying()), "Shared folder: up to date");
    // Acme was not saved again after the folder went away. Its presence shows that a look which
    // finds the folder back copies everything, not just recent changes.
    EXPECT_EQ(shared_.Read("drive/" + kId + "Acme.velp"), std::string(32, '2'));
    EXPECT_TRUE(shared_.Exists("drive/" + kId + "machine.ini"));
}

TEST_F(SharedCopyTest, AFailedWriteLeavesTheLocalSaveAndTheEarlierCopyWhole) {
    local_.Write("Acme.velp", std::string(16, '1'));
    mirrored_.SetCopy(MakeCopy());
    ASSERT_TRUE(mirrored_.Copy()->WaitIdle(10s));
    // Set after the first round, so the earlier copy is complete. Three bytes let the next write
    // begin and then fail, while the local save goes through fs_ and has no such limit.
    sharedFs_.WriteBudget = 3;
    mirrored_.ReplaceContents(local_.File("Acme.velp"), std::string(32, '2'));
    ASSERT_TRUE(mirrored_.Copy()->WaitIdle(10s));
    EXPECT_EQ(local_.Read("Acme.velp"), std::string(32, '2'));
    EXPECT_EQ(Copied("Acme.velp"), std::string(16, '1'));
    // A failed write is reported in the same way as a missing folder.
    EXPECT_FALSE(mirrored_.Copy()->Status().Reachable);
}

// The file is there before the copy starts, so the first round meets it. No local project matches
// it, and yet it must not be cleared away as Gone.velp is in the test above, since it may hold
// work found nowhere else.
TEST_F(SharedCopyTest, AConflictCopyInOurOwnFolderIsSeenAndLeftAlone) {
    std::filesystem::create_directory(shared_.File(kId));
    const std::string conflict = kId + "Acme.sync-conflict-20261231-120000-ABCDEFG.velp";
    shared_.Write(conflict, std::string(16, 'c'));
    local_.Write("Acme.velp", std::string(16, '1'));
    auto copy = MakeCopy();
    ASSERT_TRUE(copy->WaitIdle(10s));
    EXPECT_TRUE(copy->Status().ConflictSeen);
    EXPECT_EQ(shared_.Read(conflict), std::string(16, 'c'));
}

TEST_F(SharedCopyTest, SavesInARowAreCopiedOnceAndTheLastIsCopiedAtTheEnd) {
    mirrored_.SetCopy(MakeCopy());
    ASSERT_TRUE(mirrored_.Copy()->WaitIdle(10s));
    // Taken after the first round, so only the replacements caused by the saves below are counted.
    const int before = sharedFs_.ReplaceCalls;
    for (int i = 1; i <= 5; ++i) {
        // Each save is 16 bytes longer than the last, so the 80 bytes expected below can only be
        // the fifth. Copied one by one, five saves with a description each would make 10
        // replacements instead of 2.
        mirrored_.ReplaceContents(local_.File("Acme.velp"), std::string(16 * i, 'a'));
    }
    ASSERT_TRUE(mirrored_.Copy()->WaitIdle(10s));
    // One round: the project and the description.
    EXPECT_EQ(sharedFs_.ReplaceCalls - before, 2);
    EXPECT_EQ(Copied("Acme.velp"), std::string(80, 'a'));

    // A save just before the end (the close step's) is copied before the copy ends.
    mirrored_.ReplaceContents(local_.File("Acme.velp"), std::string(96, 'b'));
    // There is no WaitIdle here on purpose: taking the copy away must itself finish the pending
    // work before it returns, or the last save would be missing from the shared folder.
    mirrored_.SetCopy(nullptr);
    EXPECT_EQ(Copied("Acme.velp"), std::string(96, 'b'));
}

// The file has a project's ending, so a check of the name alone would copy it. The folder it lies
// in has to count as well.
TEST_F(SharedCopyTest, ALocalFileOutsideTheFolderIsNotCopied) {
    mirrored_.SetCopy(MakeCopy());
    std::filesystem::create_directory(local_.File("sub"));
    mirrored_.ReplaceContents(local_.File("sub/Inner.velp"), std::string(16, 'i'));
    ASSERT_TRUE(mirrored_.Copy()->WaitIdle(10s));
    EXPECT_FALSE(shared_.Exists(kId + "Inner.velp"));
}

}  // namespace
}  // namespace vel
