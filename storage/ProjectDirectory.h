#pragma once
// Projects are the *.velp files in AppDir; the folder listing is the list of projects.

#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace vel {

// The row of names (a project listing) that the stored last project opens: the
// first exact match, else the first that differs only in letter case, as the
// folder listing ignores it; -1 when none.
int FindLastProject(const std::vector<std::string>& names, const std::string& last);

// The project a folder entry is, by the rule ListProjects lists by: the name less
// ".velp" (any letter case) of a regular file; nothing for any other entry.
std::optional<std::string> ProjectNameOf(const DirEntry& entry);

class ProjectDirectory {
public:
    ProjectDirectory(FileSystem& fs, std::string appDir);

    // Names of the regular files whose name ends in ".velp" (any letter case), less
    // that ending, in the order the folder yields them. Directories, links and the
    // temporary files of a save are not listed.
    std::vector<std::string> ListProjects() const;

    // Why the folder cannot hold a project of this name, as a sentence for the user
    // ("A project name cannot contain \"/\"."); empty when it can. Create, delete and
    // rename refuse exactly these names. Whether the name is taken is not asked.
    std::string NameRefusal(const std::string& name) const;

    // Whether anything but a directory stands at the project's file name.
    bool ProjectExists(const std::string& name) const;

    // A project's notes file (NotesFile.h) goes with it: emptied with it, deleted
    // with it, renamed with it.

    // Creates the project's file empty (emptying an existing one).
    // Throws EFCreateError with the file's path when it cannot be made.
    void CreateProject(const std::string& name);

    // Deletes the project's file; the outcome is not reported.
    void DeleteProject(const std::string& name);

    // Renames the project's file; never replaces an existing file. Not reported.
    void RenameProject(const std::string& oldName, const std::string& newName);

private:
    FileSystem& fs_;
    std::string appDir_;
};

}  // namespace vel
