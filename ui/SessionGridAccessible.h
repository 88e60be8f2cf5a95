#pragma once
// What assistive technology reads of the session grid: a table named "Previous
// sessions" with the columns "Session begin" and "Session length" and one row per
// session, its cells reading as they are shown, the selected and current row
// marked. Cells are made when asked for and only a few are kept, so a grid of a
// million sessions answers for any row without a million objects. Nothing of
// this runs, and nothing is connected, until something asks for the grid's
// interface; events go out only while QAccessible::isActive().

class QTableView;

namespace vel {

class SessionGridView;

// Registers the grid's interface with Qt's accessibility (once for all grids),
// and drops an interface made for this grid before its class was known. Called
// by the grid's constructor.
void MakeSessionGridAccessible(SessionGridView& view);

// Gives a table view of the program the same interface, in place of Qt's own,
// whose children begin with its headers (AT-SPI then takes a cell's index for
// the wrong row, and Qt's bridge ends the program asked for the last row's).
void MakeTableAccessible(QTableView& view);

// How many of the grid's cell interfaces exist now, over every grid.
int LiveSessionGridCells();

// The most cell interfaces one grid keeps; the oldest goes first.
inline constexpr int kSessionGridCellsKept = 256;

}  // namespace vel
