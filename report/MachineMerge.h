#pragma once
// One person's time from several machines in one report: a project of the same name on
// two machines is one project.

#include <span>
#include <string>

#include "report/Report.h"

namespace vel {

struct MachineOfProject {
    std::string Label;  // what the report shows
    std::string Id;     // the identity in the shared folder
};

// Folds the projects of a report built from several machines' lists (machines[p] is where
// the list behind the report's project p came from) into one project per name: the totals
// of a name are summed in every group, its sessions keep the machine they were counted on,
// and the sessions stay in project order (now by name), each machine's in its list order.
// Sets WithMachines. Every session and every second stays counted once.
void MergeProjectsByName(Report& report, std::span<const MachineOfProject> machines);

}  // namespace vel
