/*
 * Holds one settings record in memory and carries it between the settings file, the window and the
 * autostart entry. Saving refreshes the project and window place in the record first; its other
 * fields go out as they stand.
 */
#include "control/WindowSettings.h"

#include <cstring>
#include <type_traits>

#include "control/CommandView.h"
#include "core/SessionList.h"

namespace vel {

WindowSettings::WindowSettings(const SessionList& list, FileSystem& files,
                               const std::string& appDir, AutostartStore& autostart,
                               const std::string& executablePath)
    : list_(list), store_(files, appDir, autostart, executablePath) {
    // A file that fails to read leaves the record all zero.
    static_assert(std::is_trivially_copyable_v<TSettings>);
    const unsigned char zero[sizeof(TSettings)] = {};
    // Copying bytes clears any padding too, which member-wise zeroing need not do.
    std::memcpy(&settings_, zero, sizeof settings_);
}

void WindowSettings::Read(StartupRead* ahead) {
    if (ahead)
        ahead->TakeSettings(settings_);
    else
        store_.ReadSettings(settings_);
}

void WindowSettings::SaveSettings(const WindowPlace& place) {
    settings_.SetLastProject(list_.CurrentProject());
    settings_.WindowLeft = place.Left;
    settings_.WindowTop = place.Top;
    settings_.AllSessions = place.AllSessions ? 1 : 0;
    store_.WriteSettings(settings_);
    // Comes after the write, so a write that throws leaves the autostart entry untouched.
    store_.UpdateAutostart(settings_);
}

}  // namespace vel
