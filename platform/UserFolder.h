#pragma once
// The user's own folder for this program's files, for when the program's folder
// cannot take them.

#include <string>

namespace vel {

// $XDG_DATA_HOME/veltrum/ (an absolute XDG_DATA_HOME only), else
// $HOME/.local/share/veltrum/; %LOCALAPPDATA%\Veltrum\ on Windows. With its trailing
// separator; empty when none can be named.
std::string UserDataFolder();

// Makes the folder and its missing parents; the ones made are for this user alone
// (mode 0700 on POSIX). True when dir is a folder afterwards; otherwise reason says
// why in plain words.
bool MakeFolders(const std::string& dir, std::string& reason);

}  // namespace vel
