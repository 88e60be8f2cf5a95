/*
 * Runs the reads on one thread that fills the members without a lock; a Take call joins the thread
 * before it touches them. A failure is kept as an exception_ptr and rethrown to the caller that
 * takes that part. A failed listing leaves the settings unread and is reported by TakeProjectNames
 * alone.
 */
#include "storage/StartupRead.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "storage/ProjectDirectory.h"

namespace vel {

StartupRead::StartupRead(FileSystem& fs, std::string appDir) : fs_(fs), appDir_(std::move(appDir)) {
    static_assert(std::is_trivially_copyable_v<TSettings>);
    // Clears the member defaults too (WindowLeft is 0, not -1), so a short file leaves zeros after
    // its last byte.
    std::memset(static_cast<void*>(&settings_), 0, sizeof settings_);
    thread_ = std::thread([this] { Read(); });
}

StartupRead::~StartupRead() {
    Wait();
}

void StartupRead::Read() {
    // The creation's steps in its order; each one that fails ends them there, as
    // it ends the creation.
    try {
        names_ = ProjectDirectory(fs_, appDir_).ListProjects();
    } catch (...) {
        error_ = std::current_exception();
        return;
    }
    try {
        ReadSettingsFile(fs_, appDir_, settings_);
    } catch (...) {
        settingsError_ = std::current_exception();
        return;
    }
    try {
        const int row = FindLastProject(names_, settings_.LastProject());
        if (row >= 0) {
            projectName_ = names_[static_cast<std::size_t>(row)];
            project_ = ReadProject(fs_, appDir_, projectName_, /*largePages=*/true);
            SumProjectRead(*project_);
        }
    } catch (...) {
        // Only memory for the name: the project is then read when it is asked for.
        project_.reset();
    }
}

void StartupRead::Wait() {
    // After the first join the thread is no longer joinable, so later calls pass straight through.
    if (thread_.joinable()) thread_.join();
}

std::vector<std::string> StartupRead::TakeProjectNames() {
    Wait();
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    return std::move(names_);
}

void StartupRead::TakeSettings(TSettings& settings) {
    Wait();
    // Copied before the throw, so the caller also gets a partly read record.
    settings = settings_;
    if (settingsError_) std::rethrow_exception(std::exchange(settingsError_, nullptr));
}

ProjectRead StartupRead::TakeProject(const std::string& name) {
    Wait();
    if (project_ && projectName_ == name) {
        ProjectRead read = std::move(*project_);
        // A moved-from optional still holds a value; without the reset a second call would return
        // the emptied read.
        project_.reset();
        return read;
    }
    return ReadProject(fs_, appDir_, name);
}

}  // namespace vel
