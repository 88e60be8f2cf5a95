#pragma once
// The shared folder of several machines as the window side sees it: starts and ends
// the copy as the options say, makes this computer's identity the first time, brings
// the copy's state to the GUI thread, and asks once about a cloned identity.

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "platform/DateTime.h"
#include "storage/MirroredFileSystem.h"
#include "storage/Options.h"

namespace vel {

// What the program asks when another machine writes as this one (a cloned disk).
inline constexpr const char* kIdentityConflictQuestion =
    "Another computer writes to this computer's folder in the shared folder, as a copy of "
    "this computer's disk would. Nothing was merged or deleted.\n\nGive this computer a new "
    "identity, so that each computer writes a folder of its own?";

class SharedFolderPresence : public QObject {
    Q_OBJECT
public:
    // files is what the main window saves through; native writes the shared folder;
    // options and saveOptions are the ones of options.ini that the settings edit too.
    SharedFolderPresence(MirroredFileSystem& files, FileSystem& native, const Clock& clock,
                         TOptions& options, std::function<void()> saveOptions, std::string version,
                         QObject* parent = nullptr);
    ~SharedFolderPresence() override;

    // Starts, changes or ends the copy as the options say. A shared folder without an
    // identity gets one now, written to options.ini. Throws when that write fails.
    void Apply();

    // Has the copy look again whether the shared folder is there (SharedCopy::Look);
    // statusChanged tells the answer when it changes anything.
    void Look();

    // A new identity for this computer (after a cloned disk): its copy goes to a new
    // folder from now on; the old folder and any conflict copy are left as they are.
    void TakeNewIdentity();

    bool Active() const { return files_.Copy() != nullptr; }
    // "Shared folder: up to date" / "… not reachable since 12:03"; empty when off.
    QString StatusText() const;
    // The label other machines' reports show for this one.
    std::string Label() const;
    TOptions& Options() { return options_; }
    void SaveOptions() { saveOptions_(); }

signals:
    void statusChanged();
    // A sync engine's conflict copy in this machine's own folder: two machines write as one.
    // Sent once a run.
    void identityConflict();

private:
    void OnStatus();

    MirroredFileSystem& files_;
    FileSystem& native_;
    const Clock& clock_;
    TOptions& options_;
    std::function<void()> saveOptions_;
    std::string version_;
    bool conflictTold_ = false;
};

}  // namespace vel
