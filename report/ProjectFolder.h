#pragma once
// The projects of a folder, read for a report without disturbing the program that
// may be running on the same folder: no file is locked, created or changed.

#include <string>
#include <vector>

#include "core/SessionList.h"
#include "platform/FileSystem.h"

namespace vel {

struct LoadedProject {
    std::string Name;
    SessionVector Sessions;  // not zeroed before the read fills it
};

// The names of the folder's projects, sorted by their bytes; the project with an
// empty name (a file named only ".velp") is left out, as the program never opens it.
std::vector<std::string> ReportableProjects(FileSystem& fs, const std::string& dir);

// Reads one project's sessions in file order, without a lock (ReadFileShared), from
// the file the name stands for (Name.VELP too). Throws EFOpenError with the file's
// path when it cannot be read.
LoadedProject LoadProjectForReport(FileSystem& fs, const std::string& dir, const std::string& name);

}  // namespace vel
