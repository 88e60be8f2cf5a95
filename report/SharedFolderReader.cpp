/*
 * Finds the other machines' folders in a shared folder and the projects inside each, and loads a
 * chosen one. ListOtherMachines reads each machine's description for its label and format, and
 * leaves out, with a message, a machine whose format is not 1. LoadOtherMachineProject takes a
 * machine from that listing: an index means the same project in Projects and Files, so the two
 * lists must be filled together.
 */
#include "report/SharedFolderReader.h"

#include <algorithm>

#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "platform/SharedRead.h"
#include "storage/Options.h"
#include "storage/SharedFolderNames.h"

namespace vel {

namespace {

// Far more than a description holds.
constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;

struct Description {
    std::string Label;
    int Format = 1;  // a folder without a description yet: its first files came before it
};

// A description that is missing or cannot be read gives the defaults, an empty label and format 1,
// so the machine is still listed. Where a key is repeated the last line wins, and unknown lines
// are passed over.
Description ReadDescription(const std::string& dir) {
    Description description;
    std::string text;
    try {
        text = ReadFileShared(dir + std::string(kMachineDescriptionName));
    } catch (const Exception&) {
        return description;
    }
    if (text.size() > kMaxDescriptionBytes) text.resize(kMaxDescriptionBytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline ends at the text's end; start then goes one past it and
        // the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("Label=", 0) == 0) description.Label = line.substr(6);
        if (line.rfind("Format=", 0) == 0) {
            const std::string value = line.substr(7);
            description.Format =
                value == "1" ? 1 : 0;  // anything else is a format of a later version
        }
    }
    return description;
}

std::string WithSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

}  // namespace

SharedFolderListing ListOtherMachines(FileSystem& fs, const std::string& shared,
                                      const std::string& ownId) {
    SharedFolderListing listing;
    const std::string root = WithSeparator(shared);
    const std::vector<DirEntry> entries = fs.ListDirectory(root);
    if (entries.empty()) {
        listing.Messages.push_back("The shared folder " + root + " cannot be read or is empty.");
        return listing;
    }
    for (const DirEntry& entry : entries) {
        // Machine folders only: a sync engine's marker folders and anything else are not.
        if (entry.IsRegularFile || !IsMachineId(entry.Name) || entry.Name == ownId) continue;
        OtherMachine machine;
        machine.Id = entry.Name;
        machine.Dir = root + entry.Name + "/";
        const Description description = ReadDescription(machine.Dir);
        if (description.Format != 1) {
            listing.Messages.push_back("The shared folder's machine " + machine.Id +
                                       " is written by a newer version of Veltrum: left out.");
            continue;
        }
        machine.Label = description.Label.empty() ? machine.Id : description.Label;
        std::vector<std::pair<std::string, std::string>> projects;  // name, file
        for (const DirEntry& file : fs.ListDirectory(machine.Dir)) {
            if (file.IsRegularFile && ClassifySharedName(file.Name) == SharedNameKind::Project) {
                projects.emplace_back(SharedProjectName(file.Name), file.Name);
            }
        }
        // "A.velp" and "A.VELP" side by side are one project, as they are to the program.
        std::sort(projects.begin(), projects.end());
        // Sorting by name and then file puts equal names side by side, so looking at the last one
        // kept is enough. Capitals sort first: of "A.velp" and "A.VELP", the file "A.VELP" is
        // kept.
        for (auto& [name, file] : projects) {
            if (!machine.Projects.empty() && machine.Projects.back() == name) continue;
            machine.Projects.push_back(name);
            machine.Files.push_back(file);
        }
        listing.Machines.push_back(std::move(machine));
    }
    std::sort(listing.Machines.begin(), listing.Machines.end(),
              [](const OtherMachine& a, const OtherMachine& b) {
                  // Two machines may carry the same label; the id then decides, so the order does
                  // not hang on how the folder was listed.
                  return a.Label != b.Label ? a.Label < b.Label : a.Id < b.Id;
              });
    return listing;
}

// An index beyond the machine's projects throws std::out_of_range from at().
LoadedProject LoadOtherMachineProject(const OtherMachine& machine, std::size_t index) {
    // Its notes come along from the copy of the notes file beside it.
    return LoadProjectForReport(
        ListedProject{machine.Projects.at(index), machine.Dir + machine.Files.at(index)}, true);
}

}  // namespace vel
