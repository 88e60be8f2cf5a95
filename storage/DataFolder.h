#pragma once
// Where the program keeps its projects, its settings and its options: beside the
// executable as always, or, when no file can be made there (Program Files, /opt, a
// read-only disk), in the user's own data folder.

#include <string>

#include "platform/FileSystem.h"

namespace vel {

struct DataFolder {
    std::string Dir;  // with its trailing separator
    // Why the program's folder was not taken, the system's reason in plain words; empty
    // when it was taken.
    std::string Refusal;
    // The user's folder was new to the program (no settings in it yet): say so to the user.
    bool FirstUse = false;
};

// Whether a file can be made in dir: a temporary file is made and removed at once, so
// nothing is left. Empty when it can; otherwise the system's reason in plain words.
std::string FolderRefusal(FileSystem& fs, const std::string& dir);

// programDir when a file can be made in it; else userDir, made first when make is set
// (else taken only when it holds something). When userDir is empty or cannot be had,
// programDir stays (its saves then say why they fail).
DataFolder ChooseDataFolder(FileSystem& fs, const std::string& programDir,
                            const std::string& userDir, bool make);

// What the box says when the user's folder is taken.
std::string DataFolderNotice(const std::string& programDir, const DataFolder& chosen);

}  // namespace vel
