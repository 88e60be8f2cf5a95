/*
 * Finds the projects of a folder and loads their sessions and notes for a report.
 * ListReportableProjects keeps one file per name from a single listing, and its entries go
 * straight to the first LoadProjectForReport, which reads the sessions and then binds the notes to
 * them. The overload that takes a name resolves the file itself and then goes the same way.
 * Trouble with the session file is thrown, while trouble with the notes ends up in NotesProblem.
 */
#include "report/ProjectFolder.h"

#include <algorithm>
#include <cstring>

#include "core/NotesStore.h"
#include "core/ProjectFile.h"
#include "platform/Errors.h"
#include "platform/SharedRead.h"
#include "platform/SystemReason.h"
#include "storage/ProjectDirectory.h"

namespace vel {

std::vector<ListedProject> ListReportableProjects(FileSystem& fs, const std::string& dir) {
    std::vector<DirEntry> entries;
    std::string reason;
    if (!fs.ReadDirectory(dir, entries, reason)) throw EFolderReadError(dir, reason);

    std::vector<ListedProject> projects;
    for (const DirEntry& e : entries) {
        std::optional<std::string> name = ProjectNameOf(e);
        if (name && !name->empty()) projects.push_back({std::move(*name), e.Name});
    }
    // By name; of one name's spellings the exact one first, then by bytes: the file
    // ResolveProjectFile gives the program.
    const auto exact = [](const ListedProject& p) {
        // Compares what follows the name in the file name, so File must still be the bare entry
        // name here; the folder is put in front after the sorting.
        return p.File.compare(p.Name.size(), std::string::npos, kProjectExtension) == 0;
    };
    std::sort(projects.begin(), projects.end(),
              [&](const ListedProject& a, const ListedProject& b) {
                  if (a.Name != b.Name) return a.Name < b.Name;
                  if (exact(a) != exact(b)) return exact(a);
                  return a.File < b.File;
              });
    // unique drops equal neighbours, so the sort must come first. It keeps the first entry of a
    // name, which the order above made the preferred file.
    projects.erase(std::unique(projects.begin(), projects.end(),
                               [](const ListedProject& a, const ListedProject& b) {
                                   return a.Name == b.Name;
                               }),
                   projects.end());
    for (ListedProject& p : projects) p.File = dir + p.File;
    return projects;
}

std::vector<std::string> ReportableProjects(FileSystem& fs, const std::string& dir) {
    std::vector<std::string> names;
    try {
        for (ListedProject& p : ListReportableProjects(fs, dir)) names.push_back(std::move(p.Name));
    } catch (const EFolderReadError&) {
        // None to list, as the program's own project list shows none.
    }
    return names;
}

LoadedProject LoadProjectForReport(const ListedProject& listed, bool wholeRecordsOnly) {
    LoadedProject project;
    project.Name = listed.Name;
    std::size_t bytes = 0;
    ReadFileShared(listed.File, [&](std::size_t n) {
        // Refused before the memory is taken: the program would not open it either.
        if (n / kRecordSize > kMaxProjectRecords) {
            throw EReadError(listed.File,
                             LargerThanReason("a project can hold (" +
                                              std::to_string(kMaxProjectRecords) + " sessions)"));
        }
        bytes = n;
        // Room for a partial last record too; it is dropped below.
        project.Sessions.resize(n / kRecordSize + 1);
        // The file's bytes land directly in the records. A file of two records and a few bytes
        // gets three places here and is cut back to two after the read.
        return reinterpret_cast<char*>(project.Sessions.data());
    });
    if (wholeRecordsOnly && bytes % kRecordSize != 0) {
        throw EReadError(listed.File, "The file ends inside a session: it may be being written");
    }
    project.Sessions.resize(bytes / kRecordSize);
    // The notes file is the project's name with its own extension, beside it.
    const std::string notesFile =
        listed.File.substr(0, listed.File.size() - kProjectExtension.size()) +
        std::string(kNotesExtension);
    NotesRead notes = ReadNotesShared(DefaultFileSystem(), notesFile);
    std::size_t orphans = 0;
    // Notes are bound after the final resize, as the spare place would otherwise count as a
    // session.
    project.Notes =
        BindNotes(std::span<const TSession>(project.Sessions.data(), project.Sessions.size()),
                  std::move(notes.Records), orphans);
    project.NotesProblem = std::move(notes.Problem);
    return project;
}

LoadedProject LoadProjectForReport(FileSystem& fs, const std::string& dir,
                                   const std::string& name) {
    // The name becomes part of a path, so it is checked before anything is looked up in the
    // folder.
    if (!IsUsableProjectName(name)) throw EFOpenError(ProjectFileName(dir, name), kReasonBadName);
    return LoadProjectForReport(ListedProject{name, ResolveProjectFile(fs, dir, name)});
}

}  // namespace vel
