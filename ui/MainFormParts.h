#pragma once
// The main window's controls as its layout sets them up: the bevel, the status
// panel's read-only edit and the session grid. No state of their own.

#include <QWidget>

#include "platform/FormatSettings.h"

class QTextEdit;

namespace vel {

class SessionGridModel;
class SessionGridView;

// A line along the top edge, raised: light above, shadow below.
class TopLineBevel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Borderless, read-only, unwrapped, no focus, disabled yet drawn as an enabled panel
// on the button face.
void SetUpStatusPanelEdit(QTextEdit& edit);

// Whole rows, one at a time, no editing, rows and header rowHeight high, the header
// fixed; a row always stays chosen (a click below the rows or a Ctrl+click that
// clears it puts it back).
void SetUpSessionGrid(SessionGridView& grid, SessionGridModel& model, int rowHeight);
// Half each, as laid out; the begin column widens where the grid's font needs it
// to show a whole date and time in formats, and the length column takes the rest,
// less what a scroll bar needs.
void SizeSessionGridColumns(SessionGridView& grid, const FormatSettings& formats);
// Chooses row (when the grid has it) and scrolls it into view, changing no
// selection that already is that row alone.
void ChooseGridRow(SessionGridView& grid, SessionGridModel& model, int row);

}  // namespace vel
