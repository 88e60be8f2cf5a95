#pragma once
// The other machines' projects in a shared folder, read for a report: each machine's
// folder <shared>/<machine id>/ is read without a lock and never written; this machine's
// own folder there is never read as another's.

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "report/ProjectFolder.h"

namespace vel {

struct OtherMachine {
    std::string Id;                     // the folder's name
    std::string Label;                  // from its description; the id when it has none
    std::string Dir;                    // with its trailing separator
    std::vector<std::string> Projects;  // sorted by their bytes, each once
    std::vector<std::string> Files;     // the file of each project, in the same order
};

struct SharedFolderListing {
    std::vector<OtherMachine> Machines;  // sorted by label, then id
    // What was left out and why, one sentence each ("The shared folder's machine
    // 0123456789abcdef is written by a newer version of Veltrum: left out.").
    std::vector<std::string> Messages;
};

// The machines in shared other than ownId, with their projects. A machine folder whose
// description tells a format this program does not know is left out with a message; sync
// engines' temporary files and markers, conflict copies and anything else that is not a
// project are never listed. A shared folder that cannot be read gives no machine and a message.
SharedFolderListing ListOtherMachines(FileSystem& fs, const std::string& shared,
                                      const std::string& ownId);

// One project of another machine with its notes, whole records only. A file whose size is
// not a whole number of records (being written by a careless engine, or damaged) is
// refused: throws EReadError with the file's path and why, which the caller reports and
// leaves out; EFOpenError when it cannot be read.
LoadedProject LoadOtherMachineProject(const OtherMachine& machine, std::size_t project);

}  // namespace vel
