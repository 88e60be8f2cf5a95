#pragma once
// The main window's status panel as the window keeps it: the rich text is built only
// when asked for, so a tick of the hidden window builds none, and shown at once while
// the window is visible, else when it shows again.

#include <memory>
#include <string>

#include "core/SessionCounter.h"
#include "core/SessionList.h"
#include "platform/FormatSettings.h"
#include "ui/plain/StatusPanelText.h"

class QFont;
class QTextEdit;

namespace vel {

class StatusPanelView;

class MainFormPanel {
public:
    // Shows in edit what list and counter hold (they outlive this), at most in
    // largest's size; paragraph elidedParagraph is elided rather than shrunk.
    MainFormPanel(QTextEdit& edit, const QFont& largest, int smallestPixels, int elidedParagraph,
                  const SessionList& list, const SessionCounter& counter,
                  const FormatSettings& formats);
    ~MainFormPanel();

    // What the panel shows changed: shown now when visible, else at CatchUp.
    void Changed(bool visible);
    // Shows what changed while the window was hidden.
    void CatchUp();
    // The rich text as it stands.
    const std::string& Rtf() const;

private:
    StatusPanelValues Values() const;

    const SessionList& list_;
    const SessionCounter& counter_;
    const FormatSettings& formats_;
    std::unique_ptr<StatusPanelView> view_;
    mutable std::string rtf_;
    mutable bool rtfStale_ = true;
    bool shownStale_ = true;  // the edit does not show rtf_ yet
};

}  // namespace vel
