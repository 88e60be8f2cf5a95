// A project name never reaches outside AppDir: whatever the system reads as a
// separator or a parent folder is not obeyed by New, Delete or Rename.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/FileSystem.h"
#include "storage/ProjectDirectory.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

namespace fs = std::filesystem;

struct HostileCase {
    const char* label;
    std::string name;
};
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.label;
}

class HostileNameTest : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        fs::create_directory(fs::path(root_.File("app")));
        root_.Write("victim.velp", "victim");
        root_.Write("app/Inside.velp", "inside");
    }
    // Everything beside AppDir, and what it holds.
    std::vector<std::string> Outside() const {
        std::vector<std::string> seen;
        for (const auto& e : fs::directory_iterator(fs::path(root_.Path()))) {
            seen.push_back(e.path().filename().string());
        }
        std::sort(seen.begin(), seen.end());
        return seen;
    }
    test::TempDir root_;
    NativeFileSystem files_;
    ProjectDirectory dir_{files_, root_.Path() + "app/"};
};

TEST_P(HostileNameTest, NothingOutsideAppDirIsMadeDeletedOrMovedIn) {
    const std::vector<std::string> before = Outside();
    ASSERT_EQ(before, (std::vector<std::string>{"app", "victim.velp"}));
    const std::string name = GetParam().name;
    try {
        dir_.CreateProject(name);
    } catch (const EFCreateError&) {
        // Refused: as it should be where the name leaves the folder.
    }
    dir_.DeleteProject(name);
    dir_.RenameProject("Inside", name);
    EXPECT_EQ(Outside(), before);
    EXPECT_EQ(root_.Read("victim.velp"), "victim");
}

INSTANTIATE_TEST_SUITE_P(Names, HostileNameTest,
                         ::testing::Values(HostileCase{"SlashParent", "../victim"},
                                           HostileCase{"BackslashParent", "..\\victim"},
                                           HostileCase{"BackslashEscape", "..\\escaped"},
                                           HostileCase{"DeepSlash", "x/../../victim"},
                                           HostileCase{"DeepBackslash", "x\\..\\..\\victim"},
                                           HostileCase{"DriveRelative", "C:..\\victim"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vel
