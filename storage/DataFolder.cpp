/*
 * Decides where the program keeps its files: its own folder if a file can be created there,
 * otherwise the user's. FolderRefusal finds out by really creating and removing a temporary file,
 * and its reason travels in DataFolder to the notice for the user.
 */
#include "storage/DataFolder.h"

#include "platform/Errors.h"
#include "platform/UserFolder.h"

namespace vel {

// Empty means the folder takes files. dir needs its trailing separator, as names are appended
// directly.
std::string FolderRefusal(FileSystem& fs, const std::string& dir) {
    try {
        std::string tmpPath;
        std::unique_ptr<WritableFile> probe = fs.CreateTemporaryBeside(dir + "settings", tmpPath);
        probe->Close();
        probe.reset();
        fs.RemoveFile(tmpPath);
        return {};
    } catch (const Exception& e) {
        // The detail is "<the file the probe stood for>: <reason>".
        const std::string prefix = dir + "settings: ";
        // With dir "/opt/v/", "/opt/v/settings: Read-only" is cut to "Read-only".
        const std::string& detail = e.Detail();
        if (detail.size() > prefix.size() && detail.compare(0, prefix.size(), prefix) == 0) {
            return detail.substr(prefix.size());
        }
        return "It takes no new file";
    }
}

DataFolder ChooseDataFolder(FileSystem& fs, const std::string& programDir,
                            const std::string& userDir, bool make) {
    DataFolder chosen{programDir, {}, false};
    const std::string refusal = FolderRefusal(fs, programDir);
    if (refusal.empty() || userDir.empty()) return chosen;
    std::string reason;
    // Without make nothing is created, and the user's folder counts only if its listing is not
    // empty. On this return Refusal stays empty.
    if (make ? !MakeFolders(userDir, reason) : fs.ListDirectory(userDir).empty()) return chosen;
    chosen.Dir = userDir;
    chosen.Refusal = refusal;
    chosen.FirstUse = !fs.FileExists(userDir + "settings");
    return chosen;
}

std::string DataFolderNotice(const std::string& programDir, const DataFolder& chosen) {
    return "Veltrum cannot save in its own folder " + programDir + " (" + chosen.Refusal +
           ").\nYour projects and settings are kept in " + chosen.Dir + " instead.";
}

}  // namespace vel
