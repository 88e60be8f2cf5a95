#pragma once
// The grid of the open project's sessions: one row per session under the
// header, one blank row when there are none. Cells are computed when asked for;
// a row's tooltip is its session's note.

#include <QAbstractTableModel>

#include "core/SessionList.h"
#include "platform/FormatSettings.h"

namespace vel {

class SessionGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { kBeginColumn = 0, kLengthColumn = 1 };

    SessionGridModel(const SessionList& list, const FormatSettings& formats,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list changed as a whole.
    void Refill();
    // Only the length of session index changed.
    void LengthChanged(int index);
    // The rows that show a session: none for the blank row, none out of sight.
    int SessionRows() const;
    // Only the note of session index changed: its row's tooltip.
    void NoteChanged(int index);

    // Out of sight, the grid holds the one blank row and hears of no change, so a
    // long list costs its view nothing while it is not seen; in sight again, it
    // is brought up to date with one reset. In sight at creation.
    void SetInSight(bool inSight);
    bool InSight() const { return inSight_; }

private:
    const SessionList& list_;
    const FormatSettings& formats_;
    bool inSight_ = true;
};

}  // namespace vel
