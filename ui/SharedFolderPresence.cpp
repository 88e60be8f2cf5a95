/*
 * Keeps the SharedCopy held by the mirrored file system in step with the options and reports its
 * state as signals. Apply builds a new copy from the current options, or removes it when no folder
 * is set, so a changed option takes effect only with the next Apply. Status comes back from the
 * copy's thread by a queued call to OnStatus.
 */
#include "ui/SharedFolderPresence.h"

#include <QMetaObject>
#include <utility>

#include "platform/MachineInfo.h"

namespace vel {

SharedFolderPresence::SharedFolderPresence(MirroredFileSystem& files, FileSystem& native,
                                           const Clock& clock, TOptions& options,
                                           std::function<void()> saveOptions, std::string version,
                                           QObject* parent)
    : QObject(parent),
      files_(files),
      native_(native),
      clock_(clock),
      options_(options),
      saveOptions_(std::move(saveOptions)),
      version_(std::move(version)) {}

SharedFolderPresence::~SharedFolderPresence() {
    // files_ owns the copy, so destroying this object's members alone would not end it.
    files_.SetCopy(nullptr);
}

std::string SharedFolderPresence::Label() const {
    if (!options_.MachineLabel.empty()) return options_.MachineLabel;
    const std::string host = HostName();
    // The machine id is the last resort, when neither a chosen label nor a host name exists.
    return host.empty() ? options_.MachineId : host;
}

void SharedFolderPresence::Apply() {
    if (options_.SharedFolder.empty()) {
        files_.SetCopy(nullptr);
        emit statusChanged();
        return;
    }
    // An id is made only once a folder is set, and saved so that the next start keeps it.
    if (!IsMachineId(options_.MachineId)) {
        options_.MachineId = MakeMachineId();
        saveOptions_();
    }
    auto copy =
        std::make_unique<SharedCopy>(native_, clock_,
                                     SharedCopyConfig{files_.AppDir(), options_.SharedFolder,
                                                      options_.MachineId, Label(), version_});
    // The copy's thread tells of a change; the GUI thread reads it. The copy ends before
    // this object does (the destructor), and forgets its listener first.
    copy->SetStatusListener([this] {
        QMetaObject::invokeMethod(
            this, [this] { OnStatus(); }, Qt::QueuedConnection);
    });
    files_.SetCopy(std::move(copy));
    emit statusChanged();
}

void SharedFolderPresence::Look() {
    if (SharedCopy* copy = files_.Copy()) copy->Look();
}

void SharedFolderPresence::TakeNewIdentity() {
    options_.MachineId = MakeMachineId();
    saveOptions_();
    // A conflict over the new id has to be told afresh.
    conflictTold_ = false;
    Apply();
}

QString SharedFolderPresence::StatusText() const {
    const SharedCopy* copy = files_.Copy();
    if (!copy) return {};
    return QString::fromStdString(SharedCopyStatusText(copy->Status(), copy->Copying()));
}

void SharedFolderPresence::OnStatus() {
    emit statusChanged();
    const SharedCopy* copy = files_.Copy();
    if (copy && copy->Status().ConflictSeen && !conflictTold_) {
        // Set before the signal: a slot calling TakeNewIdentity at once clears it, and setting it
        // afterwards would silence the next conflict.
        conflictTold_ = true;
        emit identityConflict();
    }
}

}  // namespace vel
