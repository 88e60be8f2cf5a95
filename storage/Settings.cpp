#include "storage/Settings.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/Errors.h"

namespace vel {

static_assert(std::is_trivially_copyable_v<TSettings>, "the record is stored as it lies in memory");

namespace {

constexpr std::size_t kRecordBytes = sizeof(TSettings);

// A damaged length byte above 100 is taken as 100: the name never reaches past its field.
std::size_t StoredLength(const TSettings& settings) {
    return std::min<std::size_t>(settings.LastProjectLength, kLastProjectCapacity);
}

bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The longest prefix of at most `limit` bytes that does not split a UTF-8 character.
// Text that is not UTF-8 (more continuation bytes than a character has) is cut at the limit.
std::size_t CutLength(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    constexpr std::size_t kMaxContinuationBytes = 3;
    for (std::size_t back = 0; back <= kMaxContinuationBytes && back < limit; ++back) {
        if (!IsUtf8Continuation(text[limit - back])) return limit - back;
    }
    return limit;
}

}  // namespace

std::string TSettings::LastProject() const {
    return std::string(LastProjectChars, StoredLength(*this));
}

void TSettings::SetLastProject(const std::string& name) {
    const std::size_t length = CutLength(name, kLastProjectCapacity);
    std::memcpy(LastProjectChars, name.data(), length);
    LastProjectLength = static_cast<std::uint8_t>(length);
}

TSettingsStore::TSettingsStore(FileSystem& fs, std::string appDir, AutostartStore& autostart,
                               std::string executablePath)
    : fs_(fs),
      appDir_(std::move(appDir)),
      autostart_(autostart),
      executablePath_(std::move(executablePath)) {}

std::string TSettingsStore::SettingsFileName() const {
    return appDir_ + "settings";
}

void TSettingsStore::ReadSettings(TSettings& settings) {
    const std::string path = SettingsFileName();
    // FileExists is false for a folder of that name: it is not the settings file.
    if (!fs_.FileExists(path)) {
        settings = TSettings{};
        return;
    }
    const std::string bytes = fs_.ReadFile(path, kRecordBytes, 1);
    const std::size_t count = std::min(bytes.size(), kRecordBytes);
    std::memcpy(&settings, bytes.data(), count);
    if (count < kRecordBytes) throw EReadError();
}

void TSettingsStore::WriteSettings(const TSettings& settings) {
    TSettings record = settings;
    // The file never holds a length the field cannot; everything else goes out as held.
    record.LastProjectLength = static_cast<std::uint8_t>(StoredLength(settings));
    fs_.ReplaceContents(SettingsFileName(),
                    std::string_view(reinterpret_cast<const char*>(&record), kRecordBytes));
}

void TSettingsStore::UpdateAutostart(const TSettings& settings) {
    if (settings.RunOnStartup != 0) {
        autostart_.SetEntry(kApplicationTitle, executablePath_, "tray");
    } else {
        autostart_.RemoveEntry(kApplicationTitle);
    }
}

}  // namespace vel
