#pragma once
// The other machines' share of a report: when the options beside the local projects name
// a shared folder, the projects of every other machine there, read as SharedFolderReader
// reads them.

#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "report/MachineMerge.h"
#include "report/ProjectFolder.h"

namespace vel {

struct SharedFolderProjects {
    bool Active = false;     // options.ini names a shared folder
    MachineOfProject Local;  // this machine: its label (the host name by default) and id
    std::vector<LoadedProject> Projects;     // the other machines' projects
    std::vector<MachineOfProject> Machines;  // where each of them comes from
    // What was left out and why, one sentence each: a machine of a later version, a
    // damaged or half-written file, a shared folder that cannot be read.
    std::vector<std::string> Messages;
};

// Reads localDir's options.ini and, when it names a shared folder, every other machine's
// projects there. Never throws for what another machine wrote: that is left out with a message.
SharedFolderProjects LoadSharedFolderProjects(FileSystem& fs, const std::string& localDir);

// Whether a machine chosen by the user (its label or its id) is this one.
bool IsMachineNamed(const MachineOfProject& machine, const std::string& chosen);

}  // namespace vel
