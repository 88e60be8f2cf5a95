#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "platform/SharedRead.h"
#include "report/ProjectFolder.h"
#include "tests/support/TempDir.h"

namespace vel::test {
namespace {

std::string Records(std::initializer_list<TSession> sessions) {
    return EncodeSessions(std::vector<TSession>(sessions));
}

TEST(ProjectFolderTest, ListsProjectsSortedWithoutTheNamelessOne) {
    TempDir dir;
    for (const char* name : {"Beta.velp", "Alpha.velp", ".velp", "Gamma.VELP", "notes.txt"}) {
        dir.Write(name, "");
    }
    NativeFileSystem fs;
    EXPECT_EQ(ReportableProjects(fs, dir.Path()),
              (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

// One listing gives each project the file the program opens for its name.
TEST(ProjectFolderTest, EachListedProjectHasTheFileTheProgramOpens) {
    TempDir dir;
    for (const char* name : {"Beta.VELP", "Beta.velp", "Gamma.Velp", "Gamma.VELP", "Delta.vElP"}) {
        dir.Write(name, name);
    }
    std::filesystem::create_directory(dir.File("Folder.velp"));
    NativeFileSystem fs;
    const std::vector<ListedProject> listed = ListReportableProjects(fs, dir.Path());
    ASSERT_EQ(listed.size(), 3u);
    for (const ListedProject& p : listed) {
        EXPECT_EQ(p.File, ResolveProjectFile(fs, dir.Path(), p.Name)) << p.Name;
        EXPECT_EQ(LoadProjectForReport(p).Sessions.size(), 0u);
    }
    EXPECT_EQ(listed[0].Name, "Beta");
    EXPECT_EQ(listed[0].File, dir.File("Beta.velp"));
    EXPECT_EQ(listed[1].File, dir.File("Delta.vElP"));
    EXPECT_EQ(listed[2].File, dir.File("Gamma.VELP"));
    EXPECT_THROW(ListReportableProjects(fs, dir.File("missing")), EFolderReadError);
    EXPECT_TRUE(ReportableProjects(fs, dir.File("missing")).empty());
}

TEST(ProjectFolderTest, ReadsWholeRecordsFromAnySpellingOfTheExtension) {
    TempDir dir;
    dir.Write("Gamma.VELP", Records({{46000.5, 0.25}, {46001.5, 0.5}}) + "tail");
    NativeFileSystem fs;
    const LoadedProject p = LoadProjectForReport(fs, dir.Path(), "Gamma");
    ASSERT_EQ(p.Sessions.size(), 2u);
    EXPECT_EQ(p.Sessions[1].SessionBegin, 46001.5);
    EXPECT_EQ(p.Sessions[1].SessionLength, 0.5);
    EXPECT_THROW(LoadProjectForReport(fs, dir.Path(), "Missing"), EFOpenError);
    EXPECT_THROW(LoadProjectForReport(fs, dir.Path(), "../Gamma"), EFOpenError);
}

// A save of the running program takes an exclusive lock on the old file without
// waiting. A read for a report holds no lock, so that save goes through even while
// the read is half done, and the read still gets the whole earlier content.
TEST(ProjectFolderTest, ASaveGoesThroughWhileTheReportReads) {
    TempDir dir;
    const std::string before = Records({{46000.5, 0.25}, {46001.5, 0.5}});
    const std::string after = Records({{47000.5, 0.125}});
    dir.Write("Alpha.velp", before);
    NativeFileSystem fs;
    std::string read;
    ReadFileShared(dir.File("Alpha.velp"), [&](std::size_t n) {
        // The file is open here: the save must not fail.
        EXPECT_NO_THROW(fs.ReplaceContents(dir.File("Alpha.velp"), after));
        read.resize(n);
        return read.data();
    });
    EXPECT_EQ(read, before);
    EXPECT_EQ(dir.Read("Alpha.velp"), after);
}

// And the other way: while the program holds its lock (a save or a load under way),
// the report still reads.
TEST(ProjectFolderTest, ReadsWhileTheProgramHoldsItsLock) {
    TempDir dir;
    dir.Write("Alpha.velp", Records({{46000.5, 0.25}}));
    const int fd = ::open(dir.File("Alpha.velp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    NativeFileSystem fs;
    // The program's own locked read refuses, as it should with a second holder...
    EXPECT_THROW(fs.ReadFile(dir.File("Alpha.velp")), EFOpenError);
    // ...the report's read does not.
    EXPECT_EQ(LoadProjectForReport(fs, dir.Path(), "Alpha").Sessions.size(), 1u);
    ::close(fd);
}

}  // namespace
}  // namespace vel::test
