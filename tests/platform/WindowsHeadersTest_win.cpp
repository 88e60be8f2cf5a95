// Every header of the lower layers compiles after <windows.h>, whose macros
// (DeleteFile, ReplaceFile, CreateFile, GetObject, min, max ...) must not bend
// our names; a double that overrides every file system member proves it.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "core/DurationText.h"
#include "core/ProjectFile.h"
#include "core/SessionCounter.h"
#include "core/SessionList.h"
#include "platform/Autostart.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/FileName.h"
#include "platform/FileSystem.h"
#include "platform/FormatSettings.h"
#include "platform/InstanceMarker.h"
#include "platform/Paths.h"
#include "platform/RecordText.h"
#include "platform/Text.h"
#include "storage/ProjectDirectory.h"
#include "storage/Settings.h"

namespace vel {
namespace {

// Each operation reports success, so a save that writes to it goes on to its later steps.
class Sink final : public WritableFile {
public:
    bool Append(std::string_view) override { return true; }
    bool Sync() override { return true; }
    bool Close() override { return true; }
};

// Each override adds one to calls and gives a harmless answer. The override keyword does the real
// checking: if a macro renamed a member here but not in the base class, or the other way round,
// this would not compile.
class CountingFileSystem final : public FileSystem {
public:
    int calls = 0;
    void ReadFileInto(const std::string&, std::uint64_t, std::uint64_t,
                      const std::function<char*(std::size_t)>& destination) override {
        ++calls;
        // Asks for room for zero bytes, as reading an empty file would, so the pointer that comes
        // back is not used.
        destination(0);
    }
    std::unique_ptr<FileHold> HoldTarget(const std::string&) override {
        ++calls;
        return nullptr;
    }
    std::unique_ptr<WritableFile> CreateTemporaryBeside(const std::string&,
                                                        std::string& tmpPath) override {
        ++calls;
        // Gives the caller a name to use for the temporary file in its later steps.
        tmpPath = "t";
        return std::make_unique<Sink>();
    }
    // The comma operator counts the call first, then returns the value on its right.
    bool RenameReplacing(const std::string&, const std::string&) override { return ++calls, true; }
    bool SyncFolder(const std::string&) override { return ++calls, true; }
    bool FileExists(const std::string&) override { return ++calls, false; }
    std::vector<DirEntry> ListDirectory(const std::string&) override {
        ++calls;
        return {};
    }
    bool RemoveFile(const std::string&) override { return ++calls, true; }
    bool RenameNoReplace(const std::string&, const std::string&) override { return ++calls, true; }
    int RemoveLeftoverTemporaries(const std::string&) override { return ++calls, 0; }
};

TEST(WindowsHeadersTest, FileSystemMembersKeepTheirNamesBesideWindowsMacros) {
    CountingFileSystem fs;
    // ReadFile and ReplaceContents are not declared in the double, so they are called through the
    // base class and reach the overrides from there.
    FileSystem& base = fs;
    base.ReadFile("x");
    base.ReplaceContents("x", "y");  // hold, temporary, rename, folder sync
    base.FileExists("x");
    base.ListDirectory("d");
    base.RemoveFile("x");
    base.RenameNoReplace("x", "y");
    base.RemoveLeftoverTemporaries("d");
    // ReadFile makes one call and ReplaceContents four, which is 5; the five direct calls after
    // them bring it to 10. A change in the steps of a save changes this number.
    EXPECT_EQ(fs.calls, 10);
}

}  // namespace
}  // namespace vel
