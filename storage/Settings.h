#pragma once
// The settings record, stored as the 116-byte file AppDir + "settings", and the
// autostart entry that follows its RunOnStartup option.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Autostart.h"
#include "platform/FileSystem.h"

namespace vel {

inline constexpr std::size_t kLastProjectCapacity = 100;
inline constexpr const char* kApplicationTitle = "Veltrum";

// Written and read as one block, exactly as it lies in memory.
struct TSettings {
    std::uint8_t LastProjectLength = 0;
    char LastProjectChars[kLastProjectCapacity] = {};
    std::uint8_t Filler1[3] = {};
    std::int32_t WindowLeft = -1;
    std::int32_t WindowTop = -1;
    std::uint8_t AllSessions = 0;
    std::uint8_t PromptOnExit = 1;
    std::uint8_t RunOnStartup = 0;
    std::uint8_t Filler2 = 0;

    // The stored name; a damaged length above 100 reads no further than the field.
    // On Windows the bytes may be code-page text (platform/RecordText.h).
    std::string LastProject() const;
    // Stores at most 100 bytes, cut at a character boundary; bytes beyond the new
    // length keep what they held.
    void SetLastProject(const std::string& name);
};

static_assert(sizeof(TSettings) == 116);
static_assert(offsetof(TSettings, WindowLeft) == 104 && offsetof(TSettings, WindowTop) == 108);
static_assert(offsetof(TSettings, AllSessions) == 112 && offsetof(TSettings, RunOnStartup) == 114);

// SettingsStore::ReadSettings on the file AppDir + "settings", without a store.
void ReadSettingsFile(FileSystem& fs, const std::string& appDir, TSettings& settings);

class SettingsStore {
public:
    SettingsStore(FileSystem& fs, std::string appDir, AutostartStore& autostart,
                  std::string executablePath);

    std::string SettingsFileName() const;

    // Reads the file's first 116 bytes into settings, or the defaults when no file
    // exists. A shorter file fills the start of the record and throws EReadError;
    // one that cannot be opened throws EFOpenError and leaves the record as it was.
    void ReadSettings(TSettings& settings);

    // Replaces the file with the record's 116 bytes; on failure the old file stays whole.
    void WriteSettings(const TSettings& settings);

    // Writes the autostart entry ("<executable>" tray) when RunOnStartup is set,
    // removes it otherwise.
    void UpdateAutostart(const TSettings& settings);

private:
    FileSystem& fs_;
    std::string appDir_;
    AutostartStore& autostart_;
    std::string executablePath_;
};

}  // namespace vel
