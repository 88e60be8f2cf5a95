#include "control/CloseStep.h"

#include <QTimer>

#include "control/CommandView.h"
#include "control/SessionControl.h"
#include "control/WindowSettings.h"

namespace vel {

CloseStep::CloseStep(SessionControl& control, WindowSettings& settings, CommandView& view)
    : control_(control), settings_(settings), view_(view) {}

bool CloseStep::FormCloseQuery() {
    return settings_.Record().PromptOnExit == 0 ||
           view_.Confirm("Are you sure you wish to close the counter?");
}

bool CloseStep::QueryEndSession() {
    bool allowed = false;
    control_.Guard([&] { allowed = FormCloseQuery(); });
    return allowed;
}

void CloseStep::SaveProjectAndSettings() {
    control_.List().SaveProject();
    settings_.SaveSettings(view_.WindowPlaceNow());
}

void CloseStep::FormClose() {
    control_.CatchUp();
    SaveProjectAndSettings();
    // Only once both are on disk: a failure above leaves the list, its count and
    // the clock as they were.
    control_.Timer()->stop();
    control_.List().Clear();
    // The grid's rows went with the list: the view must be told.
    control_.FillSessionGrid();
}

bool CloseStep::CloseAsked() {
    if (asking_) return false;
    asking_ = true;
    struct Done {
        bool& asking;
        ~Done() { asking = false; }
    } done{asking_};
    bool closed = false;
    if (QueryEndSession()) {
        if (std::exception_ptr failure = CloseWithoutQuestion()) {
            // Never a window that cannot be closed: the user may quit without saving.
            closed = view_.QuitWithoutSaving(failure);
        } else {
            closed = true;
        }
        if (closed) control_.Timer()->stop();
    }
    return closed;
}

std::exception_ptr CloseStep::CloseWithoutQuestion() {
    try {
        FormClose();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace vel
