#include "ui/DesktopSessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>

#include "platform/ShutdownBlock.h"
#include "ui/ErrorBox.h"
#include "ui/VelMainForm.h"

namespace vel {

namespace {

// The loop ends without the close step once the session goes, so this is the last
// chance to write what is counting.
void WriteForTheEnd(TMainForm& form) {
    // The system says why it waits while the files are written.
    const ShutdownBlock block(static_cast<std::uintptr_t>(form.winId()), kSavingReason);
    Guarded([&] { form.SaveProjectAndSettings(); }, &form);
}

}  // namespace

bool AnswerEndOfDesktopSession(TMainForm& form, const std::function<bool()>& mayInteract,
                               bool writeFirst) {
    // Written before anything is asked: a system that stops waiting for the answer
    // may end the program while the question shows.
    if (writeFirst) WriteForTheEnd(form);
    // Without leave to interact nothing may be asked; the session ends regardless.
    if (form.Settings().PromptOnExit != 0 && mayInteract() && !form.QueryEndSession()) {
        return false;
    }
    if (!writeFirst) WriteForTheEnd(form);
    return true;
}

void ConnectEndOfDesktopSession(QGuiApplication& app, TMainForm& form) {
    QObject::connect(
        &app, &QGuiApplication::commitDataRequest, &form, [&form](QSessionManager& manager) {
            const bool allowed = AnswerEndOfDesktopSession(
                form, [&manager] { return manager.allowsInteraction(); }, SessionEndWritesFirst());
            manager.release();
            if (!allowed) manager.cancel();
        });
}

}  // namespace vel
