/*
 * Carries out the project list's commands by registering them as handlers with the SessionControl.
 * Each command first checks that no session runs, takes the choice and answers from the view,
 * changes the folder through projects_, then has the list of projects refilled and, where needed,
 * another project loaded.
 */
#include "control/ProjectCommands.h"

#include "control/CommandView.h"
#include "control/SessionControl.h"

namespace vel {

ProjectCommands::ProjectCommands(SessionControl& control, CommandView& view, FileSystem& files,
                                 const std::string& appDir)
    : control_(control), view_(view), projects_(files, appDir) {
    control_.SetHandler(Command::OpenProject, [this] { ProjectListClick(); });
    control_.SetHandler(Command::NewProject, [this] { ButtonNewProjectClick(); });
    control_.SetHandler(Command::DeleteProject, [this] { ButtonDeleteProjectClick(); });
    control_.SetHandler(Command::RenameProject, [this] { ButtonRenameProjectClick(); });
}

ProjectCommands::~ProjectCommands() {
    // The handlers hold this, and the controller lives on: a handler left behind would be called
    // on a destroyed object.
    for (Command command : {Command::OpenProject, Command::NewProject, Command::DeleteProject,
                            Command::RenameProject})
        control_.SetHandler(command, nullptr);
}

void ProjectCommands::ProjectListClick() {
    if (control_.Counter().Running()) return;
    // The optional is tested, not the text, because "" can be a chosen project's name.
    if (const std::optional<std::string> name = view_.SelectedProject())
        control_.List().LoadProject(*name);
}

void ProjectCommands::ButtonNewProjectClick() {
    if (control_.Counter().Running()) return;
    std::string name;
    if (!view_.AskProjectName("", name)) return;
    projects_.CreateProject(name);
    view_.FillProjectList();
}

void ProjectCommands::ButtonDeleteProjectClick() {
    if (control_.Counter().Running()) return;
    const std::optional<std::string> name = view_.SelectedProject();
    if (!name) return;
    if (!view_.Confirm("Are you sure you wish to remove project '" + *name + "'?")) return;
    // A throw here skips the refill and the close, so the open project stays as it was.
    projects_.DeleteProject(*name);
    view_.FillProjectList();
    control_.List().LoadProject("");
}

void ProjectCommands::ButtonRenameProjectClick() {
    if (control_.Counter().Running()) return;
    const std::optional<std::string> oldName = view_.SelectedProject();
    if (!oldName) return;
    std::string newName;
    if (!view_.AskProjectName(control_.List().CurrentProject(), newName)) return;
    // The renamed project is the chosen one, even though the dialog showed the open project's
    // name.
    projects_.RenameProject(*oldName, newName);
    view_.FillProjectList();
    control_.List().LoadProject(newName);
}

void ProjectCommands::OpenAtStart(const std::string& name, StartupRead* ahead) {
    if (ahead)
        control_.List().OpenRead(ahead->TakeProject(name));
    else
        control_.List().LoadProject(name);
}

}  // namespace vel
