/*
 * Paints a grid cell in layers: selection fill, text, focus frame. Text goes through glyphs_ when
 * that can place it and it fits, otherwise through Laid, which keeps prepared layouts for one font
 * at a time. sizeHint uses the same margin as paint, so measured and drawn text agree.
 */
#include "ui/SessionGridDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <cmath>

namespace vel {

SessionGridDelegate::SessionGridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int SessionGridDelegate::TextMargin(const QWidget* widget) {
    const QStyle* style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

void SessionGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    QPalette::ColorGroup group = QPalette::Normal;
    // Disabled is tested first, so it wins over Inactive in a window that is not active.
    if (!(option.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(option.state & QStyle::State_Active))
        group = QPalette::Inactive;

    if (selected) painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));

    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        const int margin = TextMargin(option.widget);
        const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(
            option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // Centred as one line of text in the cell, and clipped at the cell's edge,
        // as a text grid does. Lengths and begins are placed from known glyphs
        // when they keep clear of the edge (a pixel to spare for rounding);
        // anything else is laid out.
        GlyphText::Placed placed;
        // In a text area 60 wide, a width of 58.5 passes and 59 does not. When Place fails, placed
        // is not read.
        if (glyphs_.Place(text, option.font, placed) && placed.Width + 1 < textRect.width() &&
            std::ceil(placed.Height) <= textRect.height()) {
            const qreal top = textRect.top() + (textRect.height() - std::ceil(placed.Height)) / 2;
            painter->drawGlyphRun(QPointF(textRect.left(), top), placed.Run);
        } else {
            const QStaticText& laid = Laid(text, option.font);
            const QSizeF size = laid.size();
            const qreal height = std::ceil(size.height());
            const qreal top = textRect.top() + (textRect.height() - height) / 2;
            // The clip is set only when the text overflows, and the restore below removes it
            // before the focus frame is drawn.
            if (size.width() > textRect.width() || height > textRect.height())
                painter->setClipRect(textRect, Qt::IntersectClip);
            painter->drawStaticText(QPointF(textRect.left(), top), laid);
        }
        painter->restore();
    }

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        // State_Item makes ProgramStyle draw its dotted frame in the text's colour; without it the
        // base style would draw the frame.
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        focus.backgroundColor =
            option.palette.color(group, selected ? QPalette::Highlight : QPalette::Window);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
    }
}

const QStaticText& SessionGridDelegate::Laid(const QString& text, const QFont& font) const {
    // The cells of a page and a few ticks' lengths; a new font starts afresh.
    constexpr qsizetype kMostKept = 512;
    // The cache is emptied as a whole. Once it holds 512 texts the next call clears it, even for a
    // text it has, so a returned reference is good only until the next call.
    if (font != laidFont_ || laid_.size() >= kMostKept) {
        laid_.clear();
        laidFont_ = font;
    }
    auto it = laid_.find(text);
    if (it == laid_.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        // Preparing with the cell's font matters before paint asks for size(), which would
        // otherwise be measured in the default font.
        laid.prepare(QTransform(), font);
        it = laid_.insert(text, laid);
    }
    return *it;
}

QSize SessionGridDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const int margin = TextMargin(option.widget);
    // An advance of 50 with a margin of 3 gives a width of 56.
    return QSize(option.fontMetrics.horizontalAdvance(text) + 2 * margin,
                 option.fontMetrics.height());
}

}  // namespace vel
