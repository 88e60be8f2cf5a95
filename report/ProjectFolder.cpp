#include "report/ProjectFolder.h"

#include <algorithm>
#include <cstring>

#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "platform/SharedRead.h"
#include "platform/SystemReason.h"
#include "storage/ProjectDirectory.h"

namespace vel {

std::vector<std::string> ReportableProjects(FileSystem& fs, const std::string& dir) {
    std::vector<std::string> names = ProjectDirectory(fs, dir).ListProjects();
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    std::sort(names.begin(), names.end());
    // Name.velp and Name.VELP side by side are one project to the program.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

LoadedProject LoadProjectForReport(FileSystem& fs, const std::string& dir,
                                   const std::string& name) {
    LoadedProject project;
    project.Name = name;
    if (!IsUsableProjectName(name)) throw EFOpenError(ProjectFileName(dir, name), kReasonBadName);
    const std::string path = ResolveProjectFile(fs, dir, name);
    std::size_t bytes = 0;
    ReadFileShared(path, [&](std::size_t n) {
        bytes = n;
        // Room for a partial last record too; it is dropped below.
        project.Sessions.resize(n / kRecordSize + 1);
        return reinterpret_cast<char*>(project.Sessions.data());
    });
    project.Sessions.resize(bytes / kRecordSize);
    return project;
}

}  // namespace vel
