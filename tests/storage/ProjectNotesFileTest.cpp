/*
 * Runs a table of commands on a folder that starts with a project, its notes and a stray notes
 * file, then checks exactly which files are left and what they hold. Each row gets its own folder,
 * file system and ProjectDirectory, so no row depends on another. A row's act may set a fault on
 * the file system before it calls the ProjectDirectory, which works through that same object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "storage/ProjectDirectory.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

// What the folder holds after a command on a project with notes.
TEST(ProjectNotesFileTest, TheNotesFileGoesWithItsProject) {
    const struct {
        const char* command;
        std::function<void(ProjectDirectory&, test::FaultyFileSystem&)> act;
        std::vector<std::pair<std::string, std::string>> expected;  // name, content
    } cases[] = {
        {"listed",
         [](ProjectDirectory&, test::FaultyFileSystem&) {},
         {{"Work.velp", "records"}, {"Work.velnotes", "notes"}, {"Old.velnotes", "stale"}}},
        {"deleted",
         [](ProjectDirectory& d, test::FaultyFileSystem&) { d.DeleteProject("Work"); },
         {{"Old.velnotes", "stale"}}},
        {"deleted, the project file refused",
         [](ProjectDirectory& d, test::FaultyFileSystem& fs) {
             // The fault has to be in place before the delete. The row expects the notes to stay
             // when their project stays, so a refused delete costs the user nothing.
             fs.FailDeletes = true;
             d.DeleteProject("Work");
         },
         {{"Work.velp", "records"}, {"Work.velnotes", "notes"}, {"Old.velnotes", "stale"}}},
        {"renamed",
         [](ProjectDirectory& d, test::FaultyFileSystem&) { d.RenameProject("Work", "Play"); },
         {{"Play.velp", "records"}, {"Play.velnotes", "notes"}, {"Old.velnotes", "stale"}}},
        {"renamed onto notes left by a project deleted without them",
         [](ProjectDirectory& d, test::FaultyFileSystem&) { d.RenameProject("Work", "Old"); },
         {{"Old.velp", "records"}, {"Old.velnotes", "notes"}, {"Old.velnotes.unread", "stale"}}},
        {"renamed onto a project that exists",
         [](ProjectDirectory& d, test::FaultyFileSystem&) {
             // Made empty, so a rename that replaced it would show as Play.velp holding "records".
             d.CreateProject("Play");
             d.RenameProject("Work", "Play");
         },
         {{"Work.velp", "records"},
          {"Work.velnotes", "notes"},
          {"Play.velp", ""},
          {"Old.velnotes", "stale"}}},
        {"created anew over itself",
         [](ProjectDirectory& d, test::FaultyFileSystem&) { d.CreateProject("Work"); },
         {{"Work.velp", ""}, {"Old.velnotes", "stale"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        test::TempDir dir;
        dir.Write("Work.velp", "records");
        dir.Write("Work.velnotes", "notes");
        dir.Write("Old.velnotes", "stale");
        test::FaultyFileSystem fs;
        ProjectDirectory projects(fs, dir.Path());
        c.act(projects, fs);
        std::vector<std::string> names;
        for (const DirEntry& e : fs.ListDirectory(dir.Path())) names.push_back(e.Name);
        std::vector<std::string> expectedNames;
        for (const auto& [name, content] : c.expected) {
            expectedNames.push_back(name);
            EXPECT_EQ(dir.Read(name), content) << name;
        }
        // Directory order is not fixed, so both lists are sorted. Comparing them whole also
        // catches a file too many, such as Work.velnotes left behind by a rename, which the
        // content checks above would pass over.
        std::sort(names.begin(), names.end());
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(names, expectedNames);
        // Notes files, kept aside or not, are never projects.
        for (const std::string& project : projects.ListProjects())
            EXPECT_EQ(project.find("velnotes"), std::string::npos) << project;
    }
}

}  // namespace
}  // namespace vel
