#include "storage/ProjectDirectory.h"

#include <utility>

#include "core/NotesFile.h"
#include "core/NotesStore.h"
#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "platform/FileName.h"
#include "platform/SystemReason.h"
#include "platform/Text.h"

namespace vel {

namespace {

bool HasProjectExtension(const std::string& fileName) {
    const std::size_t extLength = kProjectExtension.size();
    return fileName.size() >= extLength &&
           SameTextIgnoringCase(fileName.substr(fileName.size() - extLength),
                                std::string(kProjectExtension));
}

}  // namespace

int FindLastProject(const std::vector<std::string>& names, const std::string& last) {
    int row = -1;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        if (name == last) return i;
        if (row < 0 && SameTextIgnoringCase(name, last)) row = i;
    }
    return row;
}

std::optional<std::string> ProjectNameOf(const DirEntry& entry) {
    // Links are skipped: a project is a file of AppDir itself, never a file elsewhere.
    if (!entry.IsRegularFile || !HasProjectExtension(entry.Name)) return std::nullopt;
    return entry.Name.substr(0, entry.Name.size() - kProjectExtension.size());
}

ProjectDirectory::ProjectDirectory(FileSystem& fs, std::string appDir)
    : fs_(fs), appDir_(std::move(appDir)) {}

std::vector<std::string> ProjectDirectory::ListProjects() const {
    std::vector<std::string> names;
    for (const DirEntry& entry : fs_.ListDirectory(appDir_)) {
        if (std::optional<std::string> name = ProjectNameOf(entry))
            names.push_back(std::move(*name));
    }
    return names;
}

std::string ProjectDirectory::NameRefusal(const std::string& name) const {
    // The same rule IsUsableProjectName applies, told in words.
    const std::string problem = FileNameProblem(name, kProjectExtension);
    return problem.empty() ? problem : "A project name " + problem + ".";
}

bool ProjectDirectory::ProjectExists(const std::string& name) const {
    if (!IsUsableProjectName(name)) return false;
    // Any spelling of the extension counts, so New and Rename never make a second
    // file beside Name.VELP that the list would show under the same name.
    return fs_.FileExists(ResolveProjectFile(fs_, appDir_, name));
}

void ProjectDirectory::CreateProject(const std::string& name) {
    if (!IsUsableProjectName(name))
        throw EFCreateError(ProjectFileName(appDir_, name), kReasonBadName);
    fs_.ReplaceContents(ResolveProjectFile(fs_, appDir_, name), {});
    // An emptied project has no session left to note.
    fs_.RemoveFile(NotesFileName(appDir_, name));
}

void ProjectDirectory::DeleteProject(const std::string& name) {
    if (!IsUsableProjectName(name)) return;
    if (fs_.RemoveFile(ResolveProjectFile(fs_, appDir_, name)))
        fs_.RemoveFile(NotesFileName(appDir_, name));
}

void ProjectDirectory::RenameProject(const std::string& oldName, const std::string& newName) {
    if (!IsUsableProjectName(oldName) || !IsUsableProjectName(newName)) return;
    // A target under another spelling of the extension counts as taken, as it would on
    // Windows; the exact target is guarded by the rename itself, even against a race.
    if (fs_.FileExists(ResolveProjectFile(fs_, appDir_, newName))) return;
    if (!fs_.RenameNoReplace(ResolveProjectFile(fs_, appDir_, oldName),
                             ProjectFileName(appDir_, newName)))
        return;
    // The notes go with their project. Notes left under the new name by a project
    // deleted without them would be taken for its notes: they are moved aside first.
    const std::string notes = NotesFileName(appDir_, oldName);
    const std::string renamed = NotesFileName(appDir_, newName);
    if (!fs_.FileExists(notes)) return;
    if (fs_.FileExists(renamed)) KeepNotesAside(fs_, renamed);
    fs_.RenameNoReplace(notes, renamed);
}

}  // namespace vel
