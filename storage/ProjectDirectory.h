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
    // The same, most recently written first (the order the folder yields them where
    // the times are equal or unknown).
    std::vector<std::string> ListProjectsByLastWrite() const;

    // Why a project cannot be made, or renamed, under this name, as a sentence for
    // the user ("A project name cannot contain \"/\"."); empty when it can. Beside
    // what the folder cannot hold, an empty name (a hidden ".velp") and one that
    // begins or ends with a blank (a look-alike of another) are refused. Create and
    // Rename's new name refuse exactly these names; a project already there under an
    // empty or blank-edged name still opens, deletes and renames. Whether the name
    // is taken is not asked.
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
    // Where the two names are one file's (on Windows, a change of letter case alone)
    // the file goes through a name of its own first, ending in ".velp" so that a
    // crash between the steps leaves it listed; a failed second step puts it back.
    void RenameProject(const std::string& oldName, const std::string& newName);

private:
    FileSystem& fs_;
    std::string appDir_;
};

}  // namespace vel
