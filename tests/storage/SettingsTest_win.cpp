#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Autostart.h"
#include "platform/FileSystem.h"
#include "storage/ProjectDirectory.h"
#include "storage/Settings.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

class NoAutostart final : public AutostartStore {
public:
    void SetEntry(const std::string&, const std::string&, const std::string&) override {}
    void RemoveEntry(const std::string&) override {}
};

// A settings file that the earlier Windows program wrote, its last project named in
// the system code page, names the project again here; saving it back keeps bytes
// that program reads.
TEST(WindowsSettingsTest, ACodePageLastProjectReopensAndIsWrittenBackTheSame) {
    if (GetACP() != 1252) GTEST_SKIP() << "the bytes are for code page 1252, not " << GetACP();
    test::TempDir dir;
    NativeFileSystem files;
    NoAutostart autostart;
    SettingsStore store(files, dir.Path(), autostart, "C:\\veltrum.exe");
    ProjectDirectory projects(files, dir.Path());
    projects.CreateProject("Caf\xC3\xA9");  // "Café", as the name dialog hands it on

    TSettings written;
    written.LastProjectLength = 4;
    std::memcpy(written.LastProjectChars, "Caf\xE9", 4);
    store.WriteSettings(written);

    TSettings read;
    store.ReadSettings(read);
    ASSERT_EQ(projects.ListProjects(), std::vector<std::string>{"Caf\xC3\xA9"});
    EXPECT_EQ(read.LastProject(), projects.ListProjects().front());

    read.SetLastProject(projects.ListProjects().front());
    EXPECT_EQ(std::string(read.LastProjectChars, read.LastProjectLength), "Caf\xE9");
}

}  // namespace
}  // namespace vel
