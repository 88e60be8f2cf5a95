// The folder read ahead at start gives what the window's creation reads in turn:
// the same listing, settings record, last project and failures, from the same
// files opened in the same order.
#include "storage/StartupRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/ProjectFile.h"
#include "storage/ProjectDirectory.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileSystemWrapper.h"
#include "tests/support/HeldFile.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

using test::TempDir;

// Notes every file read, from whichever thread.
class ReadLog final : public test::FileSystemWrapper {
public:
    using FileSystemWrapper::FileSystemWrapper;
    // The path is noted before the read starts, so a file that cannot be opened is in the log too.
    // The lock covers the note alone and is released before the wrapped read, which may be slow or
    // throw.
    void ReadFileInto(const std::string& path, std::uint64_t maxBytes, std::uint64_t blockSize,
                      const std::function<char*(std::size_t)>& destination) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reads_.push_back(path);
        }
        FileSystemWrapper::ReadFileInto(path, maxBytes, blockSize, destination);
    }
    // Hands out a copy made under the lock, so a caller can keep and compare it while another
    // thread still adds paths.
    std::vector<std::string> Reads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return reads_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> reads_;
};

// Rethrowing is the way to reach the text inside an exception_ptr. A null pointer gives "", which
// the callers take to mean that nothing failed.
std::string Message(const std::exception_ptr& error) {
    if (!error) return "";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// What one way of reading gave.
struct Outcome {
    std::vector<std::string> Names;
    // The whole record as bytes, taken even when the read failed, so what a failed read leaves in
    // the record is compared as well.
    std::string SettingsBytes;
    // Empty when the settings were read; otherwise no project is looked up and the fields from
    // Project to ProjectError keep their initial values.
    std::string SettingsError;
    std::optional<std::string> Project;  // the name FindLastProject gave, if any
    std::string ProjectFile;
    std::string ProjectBytes;
    double Total = 0;
    std::string ProjectError;
    std::vector<std::string> Reads;
};

// The total a list shows once it has opened the read: summed ahead, or by the list.
double TotalOnceOpened(FileSystem& fs, const std::string& appDir, ProjectRead read) {
    // A failed read is not handed to the list. The total is then 0 for both ways of reading, and
    // ProjectError carries the difference.
    if (read.Error) return 0;
    test::FakeClock clock;
    SessionList list(fs, clock, appDir);
    list.OpenRead(std::move(read));
    return list.ProjectTotal();
}

// Clears every byte, padding included, because the records are later compared as raw bytes.
// Without it, bytes that a read leaves alone could differ between the two ways by chance. The cast
// to void* tells the compiler that overwriting the object this way is intended.
TSettings ZeroSettings() {
    TSettings settings;
    std::memset(static_cast<void*>(&settings), 0, sizeof settings);
    return settings;
}

// The window's creation: listing, settings, then the last project if one is listed.
Outcome InTurn(const std::string& appDir) {
    // A log of its own for each way of reading, so that the two orders can be compared afterwards.
    ReadLog files(DefaultFileSystem());
    Outcome out;
    out.Names = ProjectDirectory(files, appDir).ListProjects();
    TSettings settings = ZeroSettings();
    // The failure becomes text instead of ending the test, since some cases expect one and its
    // message has to match.
    try {
        ReadSettingsFile(files, appDir, settings);
    } catch (...) {
        out.SettingsError = Message(std::current_exception());
    }
    out.SettingsBytes.assign(reinterpret_cast<const char*>(&settings), sizeof settings);
    if (out.SettingsError.empty()) {
        // The result is a row in the listing, or -1 for no match. Names[row] is the listed
        // spelling: settings that say "WORK" open the listed "Work".
        if (const int row = FindLastProject(out.Names, settings.LastProject()); row >= 0) {
            out.Project = out.Names[static_cast<std::size_t>(row)];
            // The file name, bytes and error are copied out first, because the read is moved into
            // TotalOnceOpened at the end.
            ProjectRead read = ReadProject(files, appDir, *out.Project);
            out.ProjectFile = read.File;
            out.ProjectBytes = std::string(RecordBytes(read.Sessions));
            out.ProjectError = Message(read.Error);
            out.Total = TotalOnceOpened(files, appDir, std::move(read));
        }
    }
    out.Reads = files.Reads();
    return out;
}

// Mirrors InTurn step by step, with the Take calls in the order in which the window asks: names,
// settings, project. A change to the steps of one function needs the same change in the other, or
// the comparison means nothing.
Outcome Ahead(const std::string& appDir) {
    ReadLog files(DefaultFileSystem());
    Outcome out;
    // Declared after the log it reads through, so it is destroyed first and its reading thread has
    // ended before the log goes away.
    StartupRead ahead(files, appDir);
    out.Names = ahead.TakeProjectNames();
    TSettings settings = ZeroSettings();
    try {
        ahead.TakeSettings(settings);
    } catch (...) {
        out.SettingsError = Message(std::current_exception());
    }
    out.SettingsBytes.assign(reinterpret_cast<const char*>(&settings), sizeof settings);
    // Everything read ahead is read by now.
    out.Reads = files.Reads();
    // The same condition as in InTurn: after a settings failure the project is not asked for, even
    // if the listing has names.
    if (out.SettingsError.empty()) {
        if (const int row = FindLastProject(out.Names, settings.LastProject()); row >= 0) {
            out.Project = out.Names[static_cast<std::size_t>(row)];
            ProjectRead read = ahead.TakeProject(*out.Project);
            // Summed on the reading thread, so the first total costs the window nothing.
            EXPECT_TRUE(read.Summed || read.Error);
            out.ProjectFile = read.File;
            out.ProjectBytes = std::string(RecordBytes(read.Sessions));
            out.ProjectError = Message(read.Error);
            out.Total = TotalOnceOpened(files, appDir, std::move(read));
        }
    }
    // Taking what was read ahead reads nothing more.
    EXPECT_EQ(files.Reads(), out.Reads);
    return out;
}

// A settings file is the bytes of the record itself, so a case can cut the string short to get a
// damaged file.
std::string SettingsNaming(const std::string& name) {
    TSettings settings;
    settings.SetLastProject(name);
    return std::string(reinterpret_cast<const char*>(&settings), sizeof settings);
}

std::string Records(const std::vector<TSession>& sessions) {
    return EncodeSessions(sessions);
}

struct FolderCase {
    const char* What;
    std::vector<std::pair<std::string, std::string>> Files;  // name, bytes
    const char* Held;  // a file another program holds locked, or null
    // Whether a project is chosen and its read tried, not whether the read works: it is true for
    // the locked project, which then yields a ProjectError.
    bool OpensProject;
    // An empty text means that no failure is expected.
    const char* SettingsError;  // %s: the held file's path
    const char* ProjectError;   // %s: the held file's path
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.What;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

class StartupReadTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(StartupReadTest, GivesWhatTheReadsInTurnGive) {
    const FolderCase& c = GetParam();
    TempDir dir;
    for (const auto& [name, bytes] : c.Files) dir.Write(name, bytes);
    std::unique_ptr<test::HeldFile> held;
    // The lock is held until the test ends, so both ways of reading run into it. The files have to
    // be written before it is taken.
    if (c.Held) held = std::make_unique<test::HeldFile>(dir.File(c.Held));

    const Outcome inTurn = InTurn(dir.Path());
    const Outcome ahead = Ahead(dir.Path());

    EXPECT_EQ(ahead.Names, inTurn.Names);
    EXPECT_EQ(ahead.SettingsBytes, inTurn.SettingsBytes);
    EXPECT_EQ(ahead.SettingsError, inTurn.SettingsError);
    // Puts the temporary folder's path, known only at run time, into the expected text: "Cannot
    // open file %s" with "settings" held ends in the full path of that file. Text without %s comes
    // back unchanged.
    const auto withPath = [&](std::string text) {
        if (const auto at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, dir.File(c.Held ? c.Held : ""));
        return text;
    };
    // Equality with the other way is not enough, as both could fail alike; the fixed text also
    // pins down which failure it is.
    EXPECT_EQ(ahead.SettingsError, withPath(c.SettingsError));
    EXPECT_EQ(ahead.Project, inTurn.Project);
    EXPECT_EQ(ahead.Project.has_value(), c.OpensProject);
    EXPECT_EQ(ahead.ProjectFile, inTurn.ProjectFile);
    EXPECT_EQ(ahead.ProjectBytes, inTurn.ProjectBytes);
    // Bit for bit: the same additions in the same order.
    EXPECT_EQ(std::memcmp(&ahead.Total, &inTurn.Total, sizeof(double)), 0)
        << ahead.Total << " " << inTurn.Total;
    EXPECT_EQ(ahead.ProjectError, inTurn.ProjectError);
    EXPECT_EQ(ahead.ProjectError, withPath(c.ProjectError));
    // The same files in the same order: a project is never opened (nor locked)
    // where the creation would not open it.
    EXPECT_EQ(ahead.Reads, inTurn.Reads);
}

// The middle record holds a NaN. Should the total become NaN, it would be unequal to itself under
// ==, which is why the totals are compared with memcmp.
const std::vector<TSession> kWork{{40000.0, 0.25}, {40001.0, kNaN}, {40002.0, 0.0075}};

// The descriptions contain spaces and commas, which test names may not, so the tests are named by
// position, Case0 to Case6. Inserting a case in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Folders, StartupReadTest,
    ::testing::Values(
        FolderCase{"an empty folder", {}, nullptr, false, "", ""},
        FolderCase{"the last project",
                   {{"settings", SettingsNaming("Work")},
                    {"Work.velp", Records(kWork)},
                    {"Play.velp", Records({{1.0, 2.0}})}},
                   nullptr,
                   true,
                   "",
                   ""},
        FolderCase{"the last project in other letter case, a partial record",
                   {{"settings", SettingsNaming("WORK")},
                    {"Work.velp", Records(kWork) + std::string(7, 'x')}},
                   nullptr,
                   true,
                   "",
                   ""},
        FolderCase{"a last project no longer listed",
                   {{"settings", SettingsNaming("Gone")}, {"Work.velp", Records(kWork)}},
                   nullptr,
                   false,
                   "",
                   ""},
        FolderCase{
            "a short settings file: no project is opened",
            {{"settings", SettingsNaming("Work").substr(0, 50)}, {"Work.velp", Records(kWork)}},
            nullptr,
            false,
            "Stream read error",
            ""},
        FolderCase{"a locked settings file",
                   {{"settings", SettingsNaming("Work")}, {"Work.velp", Records(kWork)}},
                   "settings",
                   false,
                   "Cannot open file %s",
                   ""},
        FolderCase{"a locked last project",
                   {{"settings", SettingsNaming("Work")}, {"Work.velp", Records(kWork)}},
                   "Work.velp",
                   true,
                   "",
                   "Cannot open file %s"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(StartupReadTakeTest, AnotherNameOrASecondTakeIsReadNow) {
    TempDir dir;
    dir.Write("settings", SettingsNaming("Work"));
    dir.Write("Work.velp", Records(kWork));
    dir.Write("Play.velp", Records({{1.0, 2.0}}));
    StartupRead ahead(DefaultFileSystem(), dir.Path());
    // "Play" is not the last project that the settings name, so its one record has to come from a
    // read made on request.
    EXPECT_EQ(ahead.TakeProject("Play").Sessions.size(), 1u);
    EXPECT_EQ(ahead.TakeProject("Work").Sessions.size(), 3u);
    // Rewriting the file between the two takes makes a fresh read visible: a result kept from
    // before would still have 3 records, the new file has 1.
    dir.Write("Work.velp", Records({{1.0, 2.0}}));
    EXPECT_EQ(ahead.TakeProject("Work").Sessions.size(), 1u);
}

TEST(StartupReadTakeTest, NothingTakenIsWaitedForAtTheEnd) {
    // The folder is declared before the reader and so outlives it, and the thread's files stay in
    // place until it is joined.
    TempDir dir;
    dir.Write("settings", SettingsNaming("Work"));
    dir.Write("Work.velp", Records(kWork));
    // Ends without a Take: the reading thread is joined, not left running.
    StartupRead ahead(DefaultFileSystem(), dir.Path());
}

// "Work" gives row 3 although rows 1 and 2 match it in other letter case. "wOrK" has no exact
// match and gives row 1, the first that fits. An empty name gives -1, so settings without a last
// project open nothing.
TEST(FindLastProjectTest, AnExactSpellingWinsElseTheFirstInAnyCase) {
    const std::vector<std::string> names{"Play", "WORK", "work", "Work"};
    EXPECT_EQ(FindLastProject(names, "Work"), 3);
    EXPECT_EQ(FindLastProject(names, "wOrK"), 1);
    EXPECT_EQ(FindLastProject(names, "play"), 0);
    EXPECT_EQ(FindLastProject(names, "Gone"), -1);
    EXPECT_EQ(FindLastProject(names, ""), -1);
    EXPECT_EQ(FindLastProject({}, "Work"), -1);
}

}  // namespace
}  // namespace vel
