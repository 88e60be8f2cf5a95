#pragma once
// Paints the session grid's cells: each cell's text with one drawText, in the
// selection's colours when its row is selected, and the focus frame of the
// current cell. The grid's lines are drawn by the view. The standard delegate
// lays each cell's text out several times, which a page of cells pays on every
// opening of a project.

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

#include "ui/GlyphText.h"

namespace vel {

class SessionGridDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit SessionGridDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Space between a cell's left edge and its text, as the standard delegate leaves it.
    static int TextMargin(const QWidget* widget);

private:
    // Each text laid out once: a tick repaints its cell every second, and laying
    // the text out again would cost more than drawing it.
    const QStaticText& Laid(const QString& text, const QFont& font) const;

    mutable GlyphText glyphs_;
    mutable QHash<QString, QStaticText> laid_;
    mutable QFont laidFont_;
};

}  // namespace vel
