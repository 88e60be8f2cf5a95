/*
 * Keeps the grid's rows and chosen row in step with the session list, and puts that work off while
 * the window is out of sight. Refill and Ticked then park the row in waitingRow_, and CatchUp
 * chooses it later. ChosenRow prefers a parked row to the view's selection, so a second hidden
 * change builds on the first.
 */
#include "ui/MainFormGrid.h"

#include <algorithm>

#include "core/SessionList.h"
#include "ui/MainFormParts.h"
#include "ui/SessionGridModel.h"
#include "ui/SessionGridView.h"

namespace vel {

MainFormGrid::MainFormGrid(SessionGridView& view, SessionGridModel& model, const SessionList& list)
    : view_(view), model_(model), list_(list) {}

bool MainFormGrid::Refill(bool inSight) {
    const int chosen = ChosenRow();
    if (!inSight) {
        model_.SetInSight(false);
        // Limited by the list, as the model has stopped following it: chosen row 7 with 3 sessions
        // waits as row 2, and an empty list gives row 0.
        waitingRow_ = std::clamp(chosen, 0, std::max(1, list_.SessionCount()) - 1);
        rowWaits_ = true;
        return false;
    }
    model_.Refill();
    Choose(std::clamp(chosen, 0, model_.rowCount() - 1));
    return true;
}

void MainFormGrid::Ticked(int index, bool inSight) {
    if (!inSight) {
        waitingRow_ = index;
        rowWaits_ = true;
        return;
    }
    model_.LengthChanged(index);
    Choose(index);
}

void MainFormGrid::CatchUp() {
    if (!model_.InSight()) {
        model_.SetInSight(true);
        rowWaits_ = true;
    }
    if (rowWaits_) {
        rowWaits_ = false;
        Choose(std::clamp(waitingRow_, 0, model_.rowCount() - 1));
    }
}

int MainFormGrid::ChosenRow() const {
    if (rowWaits_) return waitingRow_;
    const QModelIndexList rows = view_.selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MainFormGrid::Choose(int row) {
    ChooseGridRow(view_, model_, row);
}

}  // namespace vel
