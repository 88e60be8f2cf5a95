/*
 * Gathers the panel's values from the session list and the counter, and turns them into rich text
 * on request or into paragraphs for the edit. Two separate flags track what is outdated, since
 * building the rich text does not update the edit and showing the paragraphs does not build the
 * rich text.
 */
#include "ui/MainFormPanel.h"

#include <QFont>

#include "core/DurationText.h"
#include "ui/StatusPanelView.h"

namespace vel {

MainFormPanel::MainFormPanel(QTextEdit& edit, const QFont& largest, int smallestPixels,
                             int elidedParagraph, const SessionList& list,
                             const SessionCounter& counter, const FormatSettings& formats)
    : list_(list),
      counter_(counter),
      formats_(formats),
      view_(std::make_unique<StatusPanelView>(edit, largest, smallestPixels, elidedParagraph)) {}

// Defined here because unique_ptr can delete a StatusPanelView only where that type is complete.
MainFormPanel::~MainFormPanel() = default;

StatusPanelValues MainFormPanel::Values() const {
    StatusPanelValues values;
    values.Project = list_.CurrentProject();
    if (!list_.CurrentProject().empty()) values.Total = DurationToStr(list_.ProjectTotal());
    const int index = counter_.CurrentIndex();
    // Checked before the cast below, which would turn -1 into a huge index; without a running
    // session in the list, Begin and Length are not filled.
    if (counter_.Running() && index >= 0 && index < list_.SessionCount()) {
        const TSession& session = list_.Sessions()[static_cast<std::size_t>(index)];
        values.Begin = DateTimeToStr(session.SessionBegin, formats_);
        values.Length = DurationToStr(session.SessionLength);
    }
    return values;
}

const std::string& MainFormPanel::Rtf() const {
    if (rtfStale_) {
        rtf_ = StatusPanelRtf(Values());
        rtfStale_ = false;
    }
    return rtf_;
}

void MainFormPanel::Changed(bool visible) {
    rtfStale_ = true;
    if (visible)
        view_->Show(StatusPanelParagraphs(Values()));
    else
        shownStale_ = true;
}

void MainFormPanel::CatchUp() {
    // The flag starts out true, so the first CatchUp fills the edit even when Changed was never
    // called.
    if (!shownStale_) return;
    shownStale_ = false;
    view_->Show(StatusPanelParagraphs(Values()));
}

}  // namespace vel
