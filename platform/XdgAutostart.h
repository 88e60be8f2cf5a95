#pragma once
// The Linux autostart store: one desktop entry per name in <configHome>/autostart.

#include <string>

#include "platform/Autostart.h"
#include "platform/FileSystem.h"

namespace vel {

class XdgAutostartStore final : public AutostartStore {
public:
    // configHome empty: there is no place for entries, and SetEntry does nothing.
    XdgAutostartStore(FileSystem& fs, std::string configHome);

    // Writes <configHome>/autostart/<name>.desktop whole in one atomic replace,
    // creating missing folders (mode 0700). Throws EAutostartError(name) when the
    // folder or the file cannot be made; an earlier entry then stays as it was.
    void SetEntry(const std::string& name, const std::string& executable,
                  const std::string& argument) override;

    // Removes the entry's file; nothing else is touched.
    void RemoveEntry(const std::string& name) override;

    // "" when the name cannot be a file name of the folder.
    std::string EntryPath(const std::string& name) const;

private:
    FileSystem& fs_;
    std::string configHome_;
};

// $XDG_CONFIG_HOME when it is an absolute path, otherwise $HOME/.config when HOME is
// absolute; "" when neither is. Either argument may be null (variable unset).
std::string XdgConfigHome(const char* xdgConfigHome, const char* home);

// The Exec value that starts `"executable" argument`, quoted and escaped so that a
// launcher passes both through unchanged: quoting first, "%" as "%%", then the
// escapes of a string value.
std::string DesktopExecValue(const std::string& executable, const std::string& argument);

}  // namespace vel
