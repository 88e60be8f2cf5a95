/*
 * Checks ProjectDirectory, which treats the ".velp" files of one folder as projects named after
 * the file without its extension. The tests lay out files, folders and links in temporary folders,
 * call the class by project name and then look at the disk again. Creating reports failure with
 * EFCreateError, while deleting and renaming report nothing, so those tests compare names and
 * contents afterwards. Names that would leave the folder are tried against files that really
 * exist, so that a refusal cannot be mistaken for a missing file.
 */
#include "storage/ProjectDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Listing promises no order, so both sides of a comparison are sorted. The parameter is a copy,
// which leaves the caller's list alone.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// --- listing ---------------------------------------------------------------------------

struct ListingCase {
    // Also becomes part of the test's name, so it has to be unique and made of letters and digits
    // only.
    const char* label;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    // The target is stored in the link as given. A relative one is looked up from the link's own
    // folder, so "missing.velp" dangles.
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    std::vector<std::string> expected;                       // in any order
};
void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.label;
}

// Each ListingCase runs as a test of its own with a fresh folder.
class ListProjectsTest : public ::testing::TestWithParam<ListingCase> {};

TEST_P(ListProjectsTest, ListsRegularProjectFilesOnly) {
    const ListingCase& c = GetParam();
    TempDir dir;
    // The files are empty because a listing depends on name and kind, not on content.
    for (const std::string& name : c.files) dir.Write(name, "");
    for (const std::string& name : c.folders) fs::create_directory(dir.File(name));
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir.File(name));

    // The real file system, since telling files, folders and links apart is the point here.
    NativeFileSystem fileSystem;
    ProjectDirectory projects(fileSystem, dir.Path());
    EXPECT_EQ(Sorted(projects.ListProjects()), Sorted(c.expected));
}

// Only the last extension is cut off, so "x.velp.velp" lists as "x.velp" and ".velp" alone as the
// empty name. "velp" and "xvelp" lack the dot and are no projects. In the links row, even a link
// to a regular project in the same folder is left out, and just "target" remains.
INSTANTIATE_TEST_SUITE_P(
    Folders, ListProjectsTest,
    ::testing::Values(
        ListingCase{"EmptyFolder", {}, {}, {}, {}},
        ListingCase{"NoMatches", {"settings", "velp", "xvelp", "a.vel", "a.velp~"}, {}, {}, {}},
        ListingCase{
            "PlainProjects", {"alpha.velp", "beta.velp", "notes.txt"}, {}, {}, {"alpha", "beta"}},
        ListingCase{"ExtensionInAnyCase", {"A.VELP", "b.VeLp", "c.velP"}, {}, {}, {"A", "b", "c"}},
        ListingCase{"TwoDots", {"a.b.velp", "x.velp.velp"}, {}, {}, {"a.b", "x.velp"}},
        ListingCase{"ExtensionAlone", {".velp"}, {}, {}, {""}},
        ListingCase{"DotFileIsNotHidden", {".private.velp"}, {}, {}, {".private"}},
        ListingCase{"NameWithBlanks", {" spaced out .velp"}, {}, {}, {" spaced out "}},
        ListingCase{"TemporaryFilesOfSaves",
                    {"x.velp", ".vel-a1B2c3", "x.velp.tmp", "settings.tmp"},
                    {},
                    {},
                    {"x"}},
        ListingCase{"FolderNamedLikeProject", {"real.velp"}, {"x.velp", "Y.VELP"}, {}, {"real"}},
        ListingCase{"LinksAreNotListed",
                    {"target.velp"},
                    {"sub"},
                    {{"link.velp", "target.velp"},
                     {"dangling.velp", "missing.velp"},
                     {"tofolder.velp", "sub"},
                     {"outside.velp", "/etc/hostname"}},
                    {"target"}}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return info.param.label; });

// --- existence, create, delete, rename ---------------------------------------------------

class ProjectDirectoryTest : public ::testing::Test {
protected:
    // A name that slips through the name check with "../" writes into outer_.
    TempDir outer_;
    // Lies inside outer_, so a stray "../" ends in a folder the test can inspect and not somewhere
    // in the system's temporary folder. It is made from outer_ and has to be declared after it.
    TempDir dir_{outer_, "projects"};
    test::FaultyFileSystem fs_;
    // Works through fs_, which lets a test make renames fail or count replacements.
    ProjectDirectory projects_{fs_, dir_.Path()};
};

TEST_F(ProjectDirectoryTest, ExistenceCountsEverythingButFolders) {
    TempDir outside{outer_, "outside"};
    // The file "../outside/elsewhere" would lead to. Since it exists, the expected false must come
    // from the name and not from an absent file. "sub/inner" is set up in the same way.
    outside.Write("elsewhere.velp", "x");
    dir_.Write("file.velp", "");
    dir_.Write("Upper.VELP", "");
    fs::create_directory(dir_.File("folder.velp"));
    fs::create_symlink("missing.velp", dir_.File("dangling.velp"));
    fs::create_directory(dir_.File("sub"));
    dir_.Write("sub/inner.velp", "");

    struct Case {
        std::string name;
        bool exists;
    };
    // The last row passes a length of 6 to keep the NUL and the "x" behind it. Cut at the NUL, the
    // name would be "file", which exists, so a truncated lookup would wrongly give true.
    const std::vector<Case> cases = {
        {"file", true},
        {"Upper", true},   // the file of another extension spelling is that project
        {"upper", false},  // only the extension ignores letter case
        {"folder", false},
        {"dangling", true},  // a link stands there, so the name is taken
        {"missing", false},
        {"sub/inner", false},  // a name with "/" is never a project
        {"../outside/elsewhere", false},
        {std::string("file\0x", 6), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(projects_.ProjectExists(c.name), c.exists) << "name: " << c.name;
    }
}

TEST_F(ProjectDirectoryTest, CreateMakesAnEmptyFileAndEmptiesAnExistingOne) {
    dir_.Write("full.velp", std::string(48, 'x'));
    projects_.CreateProject("new");
    projects_.CreateProject("full");
    EXPECT_TRUE(dir_.Exists("new.velp"));
    EXPECT_EQ(dir_.Read("new.velp"), "");
    // The two entries are new.velp and full.velp.
    EXPECT_EQ(dir_.Read("full.velp"), "");
    // No temporary file of any name stays beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.Path()), fs::directory_iterator()), 2);
}

TEST_F(ProjectDirectoryTest, CreateOnOtherExtensionSpellingEmptiesThatFile) {
    // If creating did not look for other spellings of the extension, it would put Name.velp beside
    // the full Name.VELP, and one project name would have two files.
    dir_.Write("Name.VELP", std::string(32, 'x'));
    projects_.CreateProject("Name");
    EXPECT_EQ(dir_.Read("Name.VELP"), "");
    EXPECT_FALSE(dir_.Exists("Name.velp"));
}

TEST_F(ProjectDirectoryTest, CreateRefusesUnusableNamesWithThePathAsBuilt) {
    // With this folder in place, "sub/x" would be a creatable path, so its refusal has to come
    // from the name.
    fs::create_directory(dir_.File("sub"));
    for (const std::string& name :
         {std::string("sub/x"), std::string("../x"), std::string("a\0b", 3), std::string("/")}) {
        // ADD_FAILURE records the failure without leaving the loop, so the remaining names are
        // still tried.
        try {
            projects_.CreateProject(name);
            ADD_FAILURE() << "created " << name;
        } catch (const EFCreateError& e) {
            // The message is C text: a name with NUL shows up to the NUL.
            const std::string expected = "Cannot create file " + dir_.Path() + name + ".velp";
            EXPECT_STREQ(e.what(), expected.c_str());
        }
    }
    EXPECT_TRUE(fs::is_empty(dir_.File("sub")));
    EXPECT_FALSE(outer_.Exists("x.velp"));
    // The names are turned down before any file is put in place.
    EXPECT_EQ(fs_.ReplaceCalls, 0);
}

// The dialog asks NameRefusal before it closes: every name it lets through must be
// one the folder holds, and every name it refuses one that creating refuses too.
TEST_F(ProjectDirectoryTest, NameRefusalTellsBeforehandWhatCreateRefuses) {
    struct Case {
        std::string name;
        std::string refusal;
    };
    // The limit counts bytes, not characters: 250 and the 5 of ".velp" make 255, the longest file
    // name common Linux file systems take. ".." is allowed because it becomes the ordinary file
    // name "...velp". Blanks include the no-break, ideographic and zero-width ones, each written
    // as its UTF-8 bytes, while the row with accented letters shows that bytes above 127 are not
    // refused as such.
    const std::vector<Case> cases = {
        {"plain", ""},
        {"in between", ""},
        {"..", ""},
        {"", "A project name cannot be empty."},
        {" lead", "A project name cannot begin or end with a blank."},
        {"trail ", "A project name cannot begin or end with a blank."},
        {"  both  ", "A project name cannot begin or end with a blank."},
        {" ", "A project name cannot begin or end with a blank."},
        {"\ttab", "A project name cannot begin or end with a blank."},
        {"line\n", "A project name cannot begin or end with a blank."},
        {"\xC2\xA0no-break", "A project name cannot begin or end with a blank."},
        {"ideographic\xE3\x80\x80", "A project name cannot begin or end with a blank."},
        {"\xE2\x80\x8Bzero-width", "A project name cannot begin or end with a blank."},
        {"\xC3\xA9t\xC3\xA9", ""},
        {std::string(250, 'x'), ""},
        {"a/b", "A project name cannot contain \"/\"."},
        {"../x", "A project name cannot contain \"/\"."},
        {std::string("a\0b", 3), "A project name cannot contain the character 00 (hexadecimal)."},
        {std::string(251, 'y'), "A project name has 251 bytes, more than the 250 a name can have."},
        {std::string(400, 'z'), "A project name has 400 bytes, more than the 250 a name can have."},
    };
    // The real file system is used so that the 250-byte name is tried against the system's own
    // limit.
    NativeFileSystem native;
    ProjectDirectory projects(native, dir_.Path());
    for (const Case& c : cases) {
        // The size identifies the row, because some names hold a NUL or hundreds of letters.
        EXPECT_EQ(projects.NameRefusal(c.name), c.refusal) << c.name.size() << " bytes";
        bool created = true;
        try {
            projects.CreateProject(c.name);
        } catch (const EFCreateError&) {
            created = false;
        }
        // Works in both directions: a name without a refusal must be created, and one with a
        // refusal must throw.
        EXPECT_EQ(created, c.refusal.empty()) << c.name.size() << " bytes";
    }
}

TEST_F(ProjectDirectoryTest, CreateFailureNamesTheFile) {
    // The folder is never made. Its path ends in "/" because the name is appended to it directly,
    // giving "gone/p.velp".
    ProjectDirectory missingDir(fs_, dir_.File("gone/"));
    try {
        missingDir.CreateProject("p");
        ADD_FAILURE() << "created in a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.what(), "Cannot create file " + dir_.File("gone/p.velp"));
    }
}

TEST_F(ProjectDirectoryTest, DeleteRemovesTheFileOfEitherSpelling) {
    dir_.Write("lower.velp", "");
    dir_.Write("Upper.VELP", "");
    dir_.Write("keep.velp", "");
    projects_.DeleteProject("lower");
    projects_.DeleteProject("Upper");
    projects_.DeleteProject("absent");  // not reported
    // Only the listing is checked: both spellings are gone and the neighbour is untouched.
    EXPECT_EQ(Sorted(projects_.ListProjects()), std::vector<std::string>{"keep"});
}

TEST_F(ProjectDirectoryTest, DeleteIgnoresUnusableNames) {
    TempDir other{outer_, "other"};
    other.Write("victim.velp", "data");
    dir_.Write("a.velp", "");
    projects_.DeleteProject("../other/victim");
    // Seven characters, the last of them NUL. With the extension added, a C call would still read
    // the path up to the NUL, as "a.velp", and delete a project that was never named.
    projects_.DeleteProject(std::string("a.velp\0", 7));
    EXPECT_EQ(other.Read("victim.velp"), "data");
    EXPECT_TRUE(dir_.Exists("a.velp"));
}

TEST_F(ProjectDirectoryTest, RenameMovesTheFile) {
    dir_.Write("old.velp", "content");
    projects_.RenameProject("old", "new");
    EXPECT_FALSE(dir_.Exists("old.velp"));
    EXPECT_EQ(dir_.Read("new.velp"), "content");
}

// The source is found under whatever spelling it has, but the new name gets ".velp" in lower case.
TEST_F(ProjectDirectoryTest, RenameOfOtherSpellingMovesThatFileToLowerCaseExtension) {
    dir_.Write("Name.VELP", "content");
    projects_.RenameProject("Name", "Other");
    EXPECT_FALSE(dir_.Exists("Name.VELP"));
    EXPECT_EQ(dir_.Read("Other.velp"), "content");
}

TEST_F(ProjectDirectoryTest, RenameNeverReplacesAnExistingFile) {
    struct Case {
        const char* label;
        std::string target;  // the file that already holds the new name
    };
    // The second row is the harder one. On Linux taken.velp does not exist there, so a rename that
    // merely avoids replacing a file would succeed and leave two files both listed as "taken".
    for (const Case& c :
         {Case{"same spelling", "taken.velp"}, Case{"other spelling", "taken.VELP"}}) {
        // A folder for each row, so the first row's taken.velp cannot decide the second.
        TempDir dir;
        ProjectDirectory projects(fs_, dir.Path());
        dir.Write("source.velp", "source bytes");
        dir.Write(c.target, "target bytes");
        projects.RenameProject("source", "taken");
        EXPECT_EQ(dir.Read("source.velp"), "source bytes") << c.label;
        EXPECT_EQ(dir.Read(c.target), "target bytes") << c.label;
        EXPECT_EQ(Sorted(projects.ListProjects()), (std::vector<std::string>{"source", "taken"}))
            << c.label;
    }
}

TEST_F(ProjectDirectoryTest, RenameOntoALinkOrFolderChangesNothing) {
    TempDir outside;
    outside.Write("target", "outside");
    dir_.Write("source.velp", "source");
    fs::create_symlink(outside.File("target"), dir_.File("link.velp"));
    fs::create_directory(dir_.File("folder.velp"));
    // A plain POSIX rename would replace the link itself and leave its target alone. That is why
    // the link is checked to be still a link, besides the target's bytes.
    projects_.RenameProject("source", "link");
    projects_.RenameProject("source", "folder");
    EXPECT_EQ(dir_.Read("source.velp"), "source");
    EXPECT_TRUE(fs::is_symlink(dir_.File("link.velp")));
    EXPECT_EQ(outside.Read("target"), "outside");
    EXPECT_TRUE(fs::is_empty(dir_.File("folder.velp")));
}

TEST_F(ProjectDirectoryTest, RenameIgnoresUnusableNames) {
    dir_.Write("a.velp", "a");
    fs::create_directory(dir_.File("sub"));
    projects_.RenameProject("a", "sub/a");
    projects_.RenameProject("a", std::string("b\0", 2));
    // Since "sub" exists, this path leads back to a.velp. The source name is therefore refused for
    // its "/" and not because nothing is found.
    projects_.RenameProject("sub/../a", "c");
    EXPECT_EQ(dir_.Read("a.velp"), "a");
    EXPECT_TRUE(fs::is_empty(dir_.File("sub")));
    EXPECT_FALSE(dir_.Exists("c.velp"));
}

// A project already there under a name that is no longer given still lists, and
// renames to a good name; a rename to such a name changes nothing.
TEST_F(ProjectDirectoryTest, ABlankEdgedProjectRenamesToAGoodNameOnly) {
    // Written directly to the folder, because CreateProject would refuse such names.
    dir_.Write(" b .velp", "b");
    dir_.Write(".velp", "e");
    EXPECT_EQ(Sorted(projects_.ListProjects()), (std::vector<std::string>{"", " b "}));
    EXPECT_TRUE(projects_.ProjectExists(" b "));
    // Both new names have a blank at an edge, so nothing moves. The blank rule applies to the new
    // name alone: the old one may break it, or the two renames below could not work.
    projects_.RenameProject(" b ", "b ");
    projects_.RenameProject("", " ");
    EXPECT_EQ(Sorted(projects_.ListProjects()), (std::vector<std::string>{"", " b "}));
    projects_.RenameProject(" b ", "b");
    projects_.RenameProject("", "empty");
    EXPECT_EQ(Sorted(projects_.ListProjects()), (std::vector<std::string>{"b", "empty"}));
    EXPECT_EQ(dir_.Read("b.velp"), "b");
    EXPECT_EQ(dir_.Read("empty.velp"), "e");
}

#ifndef _WIN32
// On Linux two spellings are two files: a rename to another letter case is a rename.
TEST_F(ProjectDirectoryTest, ACaseOnlyRenameIsAPlainRenameWhereCaseTellsFilesApart) {
    dir_.Write("Work.velp", "w");
    projects_.RenameProject("Work", "WORK");
    EXPECT_EQ(Sorted(projects_.ListProjects()), std::vector<std::string>{"WORK"});
    EXPECT_EQ(dir_.Read("WORK.velp"), "w");
    // Now both spellings exist as separate files, so the rename back to lower case meets a taken
    // name and must leave both contents alone.
    dir_.Write("work.velp", "other");
    projects_.RenameProject("WORK", "work");
    EXPECT_EQ(dir_.Read("WORK.velp"), "w");
    EXPECT_EQ(dir_.Read("work.velp"), "other");
}
#endif

TEST_F(ProjectDirectoryTest, MissingSourceOrRefusedRenameIsNotReported) {
    dir_.Write("a.velp", "a");
    // An absent source is passed over without an exception, the same outcome as for the failing
    // rename below.
    projects_.RenameProject("absent", "b");
    // From here the file system refuses renames, so the name "b" is free and still nothing may
    // change.
    fs_.FailRenames = true;
    projects_.RenameProject("a", "b");
    EXPECT_EQ(dir_.Read("a.velp"), "a");
    EXPECT_FALSE(dir_.Exists("b.velp"));
}

// A link in AppDir is never written through: what it points to stays as it was.
TEST_F(ProjectDirectoryTest, LinkToOutsideFileIsNeverWrittenThrough) {
    TempDir outside;
    outside.Write("target", "outside bytes");
    fs::create_symlink(outside.File("target"), dir_.File("link.velp"));

    // A link is left out of the list, yet it takes its name. Creating "link" therefore throws
    // where a regular file would have been emptied, as emptying here would reach the outside file.
    EXPECT_TRUE(projects_.ListProjects().empty());
    EXPECT_TRUE(projects_.ProjectExists("link"));
    EXPECT_THROW(projects_.CreateProject("link"), EFCreateError);
    EXPECT_EQ(outside.Read("target"), "outside bytes");

    projects_.RenameProject("link", "moved");  // moves the link itself
    EXPECT_TRUE(fs::is_symlink(dir_.File("moved.velp")));
    // Deleting removes the link and not the file it points to, which the last line confirms.
    projects_.DeleteProject("moved");
    EXPECT_FALSE(dir_.Exists("moved.velp"));
    EXPECT_EQ(outside.Read("target"), "outside bytes");
}

}  // namespace
}  // namespace vel
