#pragma once
// The per-user "start at logon" entry. Windows: a string value under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run. Linux: an XDG autostart
// desktop entry $XDG_CONFIG_HOME/autostart/<name>.desktop.

#include <memory>
#include <string>

namespace vel {

class AutostartStore {
public:
    virtual ~AutostartStore() = default;

    // Makes the entry called name start `"executable" argument`, replacing any
    // earlier one. Throws EAutostartError(name) when the write is refused. When the
    // place for entries cannot be opened: Windows throws the same (the Run key is
    // never created); XDG makes its folder, and throws the same when it cannot (with
    // no home folder at all nothing happens).
    virtual void SetEntry(const std::string& name, const std::string& executable,
                          const std::string& argument) = 0;

    // Removes the entry; a missing entry or a failed removal is not reported.
    virtual void RemoveEntry(const std::string& name) = 0;
};

// The store of the logged-on user (Linux: from $XDG_CONFIG_HOME or ~/.config).
std::unique_ptr<AutostartStore> MakeUserAutostartStore();

}  // namespace vel
