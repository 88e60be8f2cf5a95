/*
 * Keeps the settings as one block of bytes: the record's memory is the file's content, so moving
 * or resizing a field changes the file format. The length byte is the one field checked, both when
 * the name is read out and before a write, because it decides how far into the field a reader
 * goes. Writing the record leaves the autostart entry alone; UpdateAutostart has to be called for
 * that.
 */
#include "storage/Settings.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/Errors.h"
#include "platform/RecordText.h"

namespace vel {

static_assert(std::is_trivially_copyable_v<TSettings>, "the record is stored as it lies in memory");

namespace {

constexpr std::size_t kRecordBytes = sizeof(TSettings);

// A damaged length byte above 100 is taken as 100: the name never reaches past its field.
std::size_t StoredLength(const TSettings& settings) {
    return std::min<std::size_t>(settings.LastProjectLength, kLastProjectCapacity);
}

}  // namespace

std::string TSettings::LastProject() const {
    return NameFromRecordText(std::string_view(LastProjectChars, StoredLength(*this)));
}

void TSettings::SetLastProject(const std::string& name) {
    // The capacity passed here is what keeps the copy below inside the field and the length within
    // its one byte.
    const std::string stored = NameToRecordText(name, kLastProjectCapacity);
    std::memcpy(LastProjectChars, stored.data(), stored.size());
    LastProjectLength = static_cast<std::uint8_t>(stored.size());
}

SettingsStore::SettingsStore(FileSystem& fs, std::string appDir, AutostartStore& autostart,
                             std::string executablePath)
    : fs_(fs),
      appDir_(std::move(appDir)),
      autostart_(autostart),
      executablePath_(std::move(executablePath)) {}

std::string SettingsStore::SettingsFileName() const {
    return appDir_ + "settings";
}

void ReadSettingsFile(FileSystem& fs, const std::string& appDir, TSettings& settings) {
    const std::string path = appDir + "settings";
    // FileExists is false for a folder of that name: it is not the settings file.
    if (!fs.FileExists(path)) {
        settings = TSettings{};
        return;
    }
    const std::string bytes = fs.ReadFile(path, kRecordBytes, 1);
    const std::size_t count = std::min(bytes.size(), kRecordBytes);
    // The copy comes before the length check on purpose of the contract: a file of 60 bytes
    // replaces the first 60 bytes of the record, the other 56 keep what the caller had in them,
    // and then the error is thrown.
    std::memcpy(&settings, bytes.data(), count);
    if (count < kRecordBytes) {
        throw EReadError(path,
                         "The file is shorter than its " + std::to_string(kRecordBytes) + " bytes");
    }
}

void SettingsStore::ReadSettings(TSettings& settings) {
    ReadSettingsFile(fs_, appDir_, settings);
}

void SettingsStore::WriteSettings(const TSettings& settings) {
    // The length is corrected in a copy, so the caller's record stays as it is.
    TSettings record = settings;
    // The file never holds a length the field cannot; everything else goes out as held.
    record.LastProjectLength = static_cast<std::uint8_t>(StoredLength(settings));
    fs_.ReplaceContents(SettingsFileName(),
                        std::string_view(reinterpret_cast<const char*>(&record), kRecordBytes));
}

void SettingsStore::UpdateAutostart(const TSettings& settings) {
    // The byte comes from the file unchecked, so any value but 0 counts as set.
    if (settings.RunOnStartup != 0) {
        autostart_.SetEntry(kApplicationTitle, executablePath_, "tray");
    } else {
        autostart_.RemoveEntry(kApplicationTitle);
    }
}

}  // namespace vel
