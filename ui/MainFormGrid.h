#pragma once
// The main window's session grid as the window keeps it: out of sight (the window
// hidden or folded) its model stops reading the list and the chosen row waits; in
// sight again the rows and the chosen row are brought up to date. The grid always
// has a chosen row.

namespace vel {

class SessionGridModel;
class SessionGridView;
class SessionList;

class MainFormGrid {
public:
    // view, model and list outlive this.
    MainFormGrid(SessionGridView& view, SessionGridModel& model, const SessionList& list);

    // The whole list changed. The chosen row stays where it was, as far as the rows
    // reach; true when the rows were read now (in sight).
    bool Refill(bool inSight);
    // Session index's length changed: its row is redrawn and chosen.
    void Ticked(int index, bool inSight);
    // In sight again: what waited is shown.
    void CatchUp();
    // The chosen row, or the one that waits to be; -1 when none is.
    int ChosenRow() const;

private:
    void Choose(int row);

    SessionGridView& view_;
    SessionGridModel& model_;
    const SessionList& list_;
    int waitingRow_ = 0;
    bool rowWaits_ = false;  // the view does not choose waitingRow_ yet
};

}  // namespace vel
