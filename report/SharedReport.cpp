/*
 * Gathers what the other machines left in the shared folder, ready to join a report. The options
 * read from localDir decide whether there is anything to do; the listing then gives the machines,
 * and each project is loaded by itself, so one that fails with an Exception costs only its own
 * entry and adds a message.
 */
#include "report/SharedReport.h"

#include "platform/Errors.h"
#include "platform/MachineInfo.h"
#include "report/SharedFolderReader.h"
#include "storage/Options.h"

namespace vel {

SharedFolderProjects LoadSharedFolderProjects(FileSystem& fs, const std::string& localDir) {
    SharedFolderProjects result;
    const TOptions options = OptionsStore(fs, localDir).ReadOptions();
    // Without a valid id this machine's own folder could not be told from the others, so the
    // result stays inactive.
    if (options.SharedFolder.empty() || !IsMachineId(options.MachineId)) return result;
    result.Active = true;
    result.Local.Id = options.MachineId;
    result.Local.Label = options.MachineLabel.empty() ? HostName() : options.MachineLabel;
    if (result.Local.Label.empty()) result.Local.Label = options.MachineId;

    SharedFolderListing listing = ListOtherMachines(fs, options.SharedFolder, options.MachineId);
    result.Messages = std::move(listing.Messages);
    for (const OtherMachine& machine : listing.Machines) {
        for (std::size_t p = 0; p < machine.Projects.size(); ++p) {
            try {
                result.Projects.push_back(LoadOtherMachineProject(machine, p));
                // Reached only when the load did not throw, which keeps Machines[i] the origin of
                // Projects[i].
                result.Machines.push_back({machine.Label, machine.Id});
            } catch (const Exception& e) {
                std::string message =
                    "Left out, from the machine " + machine.Label + ": " + e.what();
                if (!e.Detail().empty()) message += " (" + e.Detail() + ")";
                result.Messages.push_back(message);
            }
        }
    }
    return result;
}

bool IsMachineNamed(const MachineOfProject& machine, const std::string& chosen) {
    return machine.Label == chosen || machine.Id == chosen;
}

}  // namespace vel
