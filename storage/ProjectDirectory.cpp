#include "storage/ProjectDirectory.h"

#include <algorithm>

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

// What makes a name look like another, or like none, at its start or end: white
// space, the no-break and typographic spaces, and the invisible zero-width ones.
// clang-format off
constexpr std::string_view kBlanks[] = {
    " ", "\t", "\n", "\v", "\f", "\r", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\x8B",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\xEF\xBB\xBF",
};
// clang-format on

bool HasBlankEdge(std::string_view name) {
    for (std::string_view blank : kBlanks) {
        if (name.starts_with(blank) || name.ends_with(blank)) return true;
    }
    return false;
}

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

std::vector<std::string> ProjectDirectory::ListProjectsByLastWrite() const {
    std::vector<std::pair<std::int64_t, std::string>> found;
    for (const DirEntry& entry : fs_.ListDirectory(appDir_)) {
        if (!entry.IsRegularFile || !HasProjectExtension(entry.Name)) continue;
        found.emplace_back(entry.Modified,
                           entry.Name.substr(0, entry.Name.size() - kProjectExtension.size()));
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> names;
    for (auto& [modified, name] : found) names.push_back(std::move(name));
    return names;
}

std::string ProjectDirectory::NameRefusal(const std::string& name) const {
    if (name.empty()) return "A project name cannot be empty.";
    if (HasBlankEdge(name)) return "A project name cannot begin or end with a blank.";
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
    if (!NameRefusal(name).empty())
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
    if (!IsUsableProjectName(oldName) || !NameRefusal(newName).empty()) return;
    const std::string from = ResolveProjectFile(fs_, appDir_, oldName);
    const std::string to = ProjectFileName(appDir_, newName);
    if (oldName != newName && SameFileName(oldName, newName)) {
        // The file itself stands at the new name, so a rename that never replaces
        // would refuse it as taken. Its notes stay: either spelling finds them.
        const std::string between = ProjectFileName(appDir_, oldName + ".renaming");
        if (fs_.RenameNoReplace(from, between) && !fs_.RenameNoReplace(between, to)) {
            fs_.RenameNoReplace(between, from);
        }
        return;
    }
    // A target under another spelling of the extension counts as taken, as it would on
    // Windows; the exact target is guarded by the rename itself, even against a race.
    if (fs_.FileExists(ResolveProjectFile(fs_, appDir_, newName))) return;
    if (!fs_.RenameNoReplace(from, to)) return;
    // The notes go with their project. Notes left under the new name by a project
    // deleted without them would be taken for its notes: they are moved aside first.
    const std::string notes = NotesFileName(appDir_, oldName);
    const std::string renamed = NotesFileName(appDir_, newName);
    if (!fs_.FileExists(notes)) return;
    if (fs_.FileExists(renamed)) KeepNotesAside(fs_, renamed);
    fs_.RenameNoReplace(notes, renamed);
}

}  // namespace vel
