// The settings' autostart step through the XDG entry of Linux desktops; on Windows
// the registry store has tests of its own (tests/platform/AutostartTest_win.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/FileSystem.h"
#include "platform/XdgAutostart.h"
#include "storage/Settings.h"
#include "tests/support/TempDir.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// --- autostart ---------------------------------------------------------------------------

struct AutostartCase {
    const char* label;
    // Kept as a raw byte, not a bool: 0 is off, while 1, 2 and 255 must each count as on, so a
    // comparison with 1 would fail two of the cases.
    std::uint8_t runOnStartup;
    bool entryBefore;
    bool entryAfter;
};
void PrintTo(const AutostartCase& c, std::ostream* os) {
    *os << c.label;
}

class UpdateAutostartTest : public ::testing::TestWithParam<AutostartCase> {};

TEST_P(UpdateAutostartTest, EntryFollowsRunOnStartup) {
    const AutostartCase& c = GetParam();
    TempDir config;
    NativeFileSystem fileSystem;
    XdgAutostartStore autostart(fileSystem, config.Path());
    const std::string entry = config.File("autostart/Veltrum.desktop");
    // The earlier entry names another program path, so OnReplacesTheOldPath fails if an existing
    // entry is merely left as it is.
    if (c.entryBefore) autostart.SetEntry("Veltrum", "/old/place/veltrum", "tray");

    SettingsStore store(fileSystem, "/unused/", autostart, "/home/u/.local/share/veltrum/veltrum");
    TSettings settings;
    settings.RunOnStartup = c.runOnStartup;
    store.UpdateAutostart(settings);

    ASSERT_EQ(fs::exists(entry), c.entryAfter);
    if (c.entryAfter) {
        // Both newlines belong to the search: Exec must be a whole line of its own, with the path
        // in quotes, the bare tray argument after it and nothing more on that line.
        EXPECT_NE(config.Read("autostart/Veltrum.desktop")
                      .find("\nExec=\"/home/u/.local/share/veltrum/veltrum\" tray\n"),
                  std::string::npos);
    }
    // Switching off where nothing was on must not leave even an empty autostart folder behind.
    if (!c.entryBefore && !c.entryAfter) {
        EXPECT_FALSE(fs::exists(config.File("autostart")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, UpdateAutostartTest,
    ::testing::Values(AutostartCase{"OnWritesIt", 1, false, true},
                      AutostartCase{"AnyNonZeroByteIsOn", 2, false, true},
                      AutostartCase{"OnReplacesTheOldPath", 255, true, true},
                      AutostartCase{"OffRemovesIt", 0, true, false},
                      AutostartCase{"OffWithoutEntryChangesNothing", 0, false, false}),
    [](const ::testing::TestParamInfo<AutostartCase>& info) { return info.param.label; });

}  // namespace
}  // namespace vel
