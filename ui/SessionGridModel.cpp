/*
 * Answers a view straight from the shared SessionList, keeping no copy of rows or texts. While
 * inSight_ is false it acts as a table of one blank row and the change calls return without a
 * signal. The list has to be changed first and Refill, LengthChanged or NoteChanged called after,
 * because views read the new values in answer to the signal.
 */
#include "ui/SessionGridModel.h"

#include <algorithm>

#include "core/DurationText.h"

namespace vel {

// Both references are kept, so the list and the formats must outlive the model.
SessionGridModel::SessionGridModel(const SessionList& list, const FormatSettings& formats,
                                   QObject* parent)
    : QAbstractTableModel(parent), list_(list), formats_(formats) {}

int SessionGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    if (!inSight_) return 1;
    // An empty list gives 1 here but 0 from SessionRows, which is how callers tell the blank row
    // from a session.
    return std::max(1, static_cast<int>(list_.SessionCount()));
}

int SessionGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant SessionGridModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && role == Qt::ToolTipRole) {
        if (!inSight_ || index.row() >= list_.SessionCount()) return QVariant();
        const std::string& note = list_.Note(index.row());
        // Plain text, kept so: a note that looks like markup is shown as typed.
        if (note.empty()) return QVariant();
        // Escaping turns <b> into visible characters, and pre-wrap keeps the line breaks and runs
        // of spaces that rich text would fold together.
        return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
            .arg(QString::fromStdString(note).toHtmlEscaped());
    }
    if (!index.isValid() || role != Qt::DisplayRole) return QVariant();
    // Asked against the list as it is now, so a view that paints between a change
    // and its refill never reads past the end.
    if (!inSight_ || index.row() >= list_.SessionCount()) return QString();
    const TSession& session = list_.Sessions()[static_cast<std::size_t>(index.row())];
    const std::string text = index.column() == kBeginColumn
                                 ? DateTimeToStr(session.SessionBegin, formats_)
                                 : DurationToStr(session.SessionLength);
    return QString::fromStdString(text);
}

QVariant SessionGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    if (section == kBeginColumn) return QStringLiteral("Session begin");
    if (section == kLengthColumn) return QStringLiteral("Session length");
    return QVariant();
}

Qt::ItemFlags SessionGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

int SessionGridModel::SessionRows() const {
    return inSight_ ? static_cast<int>(list_.SessionCount()) : 0;
}

void SessionGridModel::Refill() {
    if (!inSight_) return;
    beginResetModel();
    endResetModel();
}

void SessionGridModel::SetInSight(bool inSight) {
    if (inSight == inSight_) return;
    // rowCount depends on the flag, so it flips between the two calls: views must not see the
    // count change outside a reset.
    beginResetModel();
    inSight_ = inSight;
    endResetModel();
}

void SessionGridModel::NoteChanged(int index) {
    if (!inSight_ || index < 0 || index >= list_.SessionCount()) return;
    // The tooltip belongs to the whole row, so both columns are reported, with the role saying
    // that the shown texts stay.
    emit dataChanged(this->index(index, kBeginColumn), this->index(index, kLengthColumn),
                     {Qt::ToolTipRole});
}

void SessionGridModel::LengthChanged(int index) {
    if (!inSight_ || index < 0 || index >= list_.SessionCount()) return;
    const QModelIndex cell = this->index(index, kLengthColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

}  // namespace vel
