#include "ui/DesktopSessionEnd.h"

#include <QGuiApplication>
#include <QSessionManager>

#include "ui/ErrorBox.h"
#include "ui/VelMainForm.h"

namespace vel {

bool AnswerEndOfDesktopSession(TMainForm& form, const std::function<bool()>& mayInteract) {
    // Without leave to interact nothing may be asked; the session ends regardless.
    if (form.Settings().PromptOnExit != 0 && mayInteract() && !form.QueryEndSession()) {
        return false;
    }
    // The loop ends without the close step once the session goes, so this is the last
    // chance to write what is counting.
    Guarded([&] { form.SaveProjectAndSettings(); }, &form);
    return true;
}

void ConnectEndOfDesktopSession(QGuiApplication& app, TMainForm& form) {
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager& manager) {
                         const bool allowed = AnswerEndOfDesktopSession(
                             form, [&manager] { return manager.allowsInteraction(); });
                         manager.release();
                         if (!allowed) manager.cancel();
                     });
}

}  // namespace vel
