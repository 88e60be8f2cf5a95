#include "ui/ProgramStyle.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace vel {

namespace {

void DrawDottedFrame(QPainter* painter, const QRect& rect, const QColor& color) {
    painter->save();
    painter->setPen(QPen(color, 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace

ProgramStyle::ProgramStyle(QStyle* base) : QProxyStyle(base) {
    // Each band draws the whole control again into its image: cheap in styles that
    // draw with the painter (measured), not necessarily in those that draw through
    // the system's theme into buffers of their own.
    const QString name = baseStyle()->name();
    bandsScrollBars_ = name == QLatin1String("fusion") || name == QLatin1String("windows");
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameFocusRect || !(option->state & State_Item)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette::ColorGroup group =
        option->state & State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const bool selected = option->state & State_Selected;
    DrawDottedFrame(
        painter, option->rect,
        option->palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton) return;
    const State wanted = State_HasFocus | State_KeyboardFocusChange;
    if ((option->state & wanted) != wanted) return;
    DrawDottedFrame(painter, option->rect.adjusted(3, 3, -3, -3),
                    option->palette.color(QPalette::ButtonText));
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    const QRect area = option->rect;
    // The device painted on, after any redirection (a widget's painter draws on its
    // window's backing store, or on the image it is rendered into).
    const QPaintEngine* engine = painter->paintEngine();
    const QPaintDevice* device = engine ? engine->paintDevice() : painter->device();
    const int scale = device ? device->devicePixelRatio() : 1;
    const int band = std::max(1, kBandRows / scale);
    // Bands need whole device rows: upright painting at a whole scale. A clip
    // would not do, as styles set clips of their own over it.
    const bool bandable = (!device || device->devicePixelRatioF() == scale) &&
                          painter->worldTransform().type() <= QTransform::TxTranslate;
    if (control != CC_ScrollBar || !bandsScrollBars_ || area.height() <= band || !bandable) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QSize bandSize = QSize(area.width(), band) * scale;
    if (band_.size() != bandSize) band_ = QImage(bandSize, QImage::Format_ARGB32_Premultiplied);
    band_.setDevicePixelRatio(scale);
    for (int top = area.top(); top <= area.bottom(); top += band) {
        band_.fill(Qt::transparent);
        QPainter bandPainter(&band_);
        bandPainter.setRenderHints(painter->renderHints());
        bandPainter.setFont(painter->font());
        bandPainter.setPen(painter->pen());
        bandPainter.setBrush(painter->brush());
        bandPainter.setBrushOrigin(painter->brushOrigin());
        bandPainter.setLayoutDirection(painter->layoutDirection());
        bandPainter.translate(-area.left(), -top);
        QProxyStyle::drawComplexControl(control, option, &bandPainter, widget);
        bandPainter.end();
        painter->drawImage(QPoint(area.left(), top), band_);
    }
}

}  // namespace vel
