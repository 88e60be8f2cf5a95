#pragma once
// The projects of a folder, read for a report without disturbing the program that
// may be running on the same folder: no file is locked, created or changed.

#include <string>
#include <vector>

#include "core/SessionList.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"

namespace vel {

struct LoadedProject {
    std::string Name;
    SessionVector Sessions;  // not zeroed before the read fills it
    // Its notes, read without a lock too; none when the notes file cannot be read
    // (NotesProblem then says why; the file is left as it is).
    SessionNotes Notes;
    std::string NotesProblem;
};

// A project as one listing of its folder shows it: the name and the file it stands for.
struct ListedProject {
    std::string Name;
    std::string File;
};

// "cannot read the folder DIR", with the folder and the system's reason as its detail.
class EFolderReadError : public Exception {
public:
    EFolderReadError(const std::string& dir, const std::string& reason)
        : Exception("cannot read the folder " + dir, FileDetail(dir, reason)) {}
};

// The folder's projects from one listing, sorted by their bytes; the project with an
// empty name (a file named only ".velp") is left out, as the program never opens it.
// Name.velp and Name.VELP side by side are one project, of the file the program
// opens (the exact spelling, else the first by bytes). Throws EFolderReadError when
// the folder cannot be read.
std::vector<ListedProject> ListReportableProjects(FileSystem& fs, const std::string& dir);

// Their names alone; none when the folder cannot be read.
std::vector<std::string> ReportableProjects(FileSystem& fs, const std::string& dir);

// Reads one listed project's sessions in file order, without a lock (ReadFileShared).
// Throws EFOpenError with the file's path when it cannot be read, and EReadError
// ("The file is larger than ...") for a file of more records than the program opens,
// before any memory is taken for it. The notes file beside it is read too; it never
// fails the load. With wholeRecordsOnly, a file that ends inside a record (half written by
// a careless writer) is refused with EReadError instead of read less its last bytes.
LoadedProject LoadProjectForReport(const ListedProject& project, bool wholeRecordsOnly = false);

// The same for a name, resolved on its own (Name.VELP too). Throws EFOpenError for a
// name that names no file of the folder.
LoadedProject LoadProjectForReport(FileSystem& fs, const std::string& dir, const std::string& name);

}  // namespace vel
