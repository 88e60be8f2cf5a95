#pragma once
// What the main window's creation reads from AppDir, read ahead on a thread of its
// own while the program connects to the display and builds the window: the project
// listing, the settings record and, when the settings name a listed project, that
// project's file (with its total). The reads are the creation's own, in its order,
// with the same locks and the same failures; only the moment differs.

#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/SessionList.h"
#include "platform/FileSystem.h"
#include "storage/Settings.h"

namespace vel {

class StartupRead {
public:
    // Starts reading at once. fs is used from the reading thread until the first
    // Take call returns, so it must bear use from two threads (the native one does).
    StartupRead(FileSystem& fs, std::string appDir);
    // Waits for the reading if nothing took it.
    ~StartupRead();
    StartupRead(const StartupRead&) = delete;
    StartupRead& operator=(const StartupRead&) = delete;

    // Each waits for the reading to end, then hands over its part once.
    // ProjectDirectory::ListProjects.
    std::vector<std::string> TakeProjectNames();
    // ReadSettingsFile into a record that was all zero bytes: on success or failure
    // settings becomes what that read left, and its failure is thrown.
    void TakeSettings(TSettings& settings);
    // ReadProject(name) as it was read ahead: the project that FindLastProject
    // picked from the listing after a settings read that did not fail. Any other
    // name, or a second call, is read now.
    ProjectRead TakeProject(const std::string& name);

private:
    void Read();
    void Wait();

    FileSystem& fs_;
    std::string appDir_;
    std::vector<std::string> names_;
    TSettings settings_;
    std::exception_ptr settingsError_;
    std::string projectName_;
    std::optional<ProjectRead> project_;
    std::exception_ptr error_;  // a failure outside the reads themselves (memory)
    std::thread thread_;
};

}  // namespace vel
