#pragma once
// The project list's commands: open the chosen project, New, Delete and Rename. Each
// is one of the controller's actions (its enabled state from the one rule); the
// questions and the chosen row come from the window through CommandView.

#include <string>

#include "storage/ProjectDirectory.h"
#include "storage/StartupRead.h"

namespace vel {

class CommandView;
class SessionControl;

class ProjectCommands {
public:
    // Takes over the controller's actions OpenProject, NewProject, DeleteProject and
    // RenameProject; control and view outlive this.
    ProjectCommands(SessionControl& control, CommandView& view, FileSystem& files,
                    const std::string& appDir);
    ~ProjectCommands();
    ProjectCommands(const ProjectCommands&) = delete;
    ProjectCommands& operator=(const ProjectCommands&) = delete;

    const ProjectDirectory& Directory() const { return projects_; }

    // The commands. Each does nothing while a session runs. They throw what the
    // folder and the list throw, leaving the state reached: a project that fails to
    // open leaves the earlier one open.
    // Opens the project chosen in the list.
    void ProjectListClick();
    // Asks a name and creates its project; the open project does not change.
    void ButtonNewProjectClick();
    // Asks whether the chosen project goes; on Yes deletes it and closes the project.
    void ButtonDeleteProjectClick();
    // Asks a new name for the chosen project (shown with the open one's), renames it
    // and opens it under the new name.
    void ButtonRenameProjectClick();

    // The start opens the stored last project, read ahead when ahead is given.
    void OpenAtStart(const std::string& name, StartupRead* ahead);

private:
    SessionControl& control_;
    CommandView& view_;
    ProjectDirectory projects_;
};

}  // namespace vel
