#pragma once
// The settings record for the whole run: read at the window's creation, written by
// the close step and the settings dialog's OK with the open project and the window's
// place.

#include <string>

#include "platform/Autostart.h"
#include "storage/Settings.h"
#include "storage/StartupRead.h"

namespace vel {

class SessionList;
struct WindowPlace;

class WindowSettings {
public:
    // All zero until read. list outlives this.
    WindowSettings(const SessionList& list, FileSystem& files, const std::string& appDir,
                   AutostartStore& autostart, const std::string& executablePath);

    TSettings& Record() { return settings_; }
    const TSettings& Record() const { return settings_; }

    // ReadSettings, or what ahead read of it; throws as they do, the record left as
    // they leave it.
    void Read(StartupRead* ahead);
    // Stores the open project and place in the record, writes the settings file and
    // brings the autostart entry in line. Throws at the first failure; a failed write
    // leaves the file whole.
    void SaveSettings(const WindowPlace& place);

private:
    const SessionList& list_;
    SettingsStore store_;
    TSettings settings_;
};

}  // namespace vel
