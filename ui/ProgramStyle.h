#pragma once
// The style every window is drawn with: the platform's own style, chosen by name
// as Qt would choose it, with two changes.
// - Focus frames that can be seen. Some styles (Fusion) draw a focused button
//   exactly as the default one, and frame the focused item of a list or grid in a
//   shade of the selection, which the selected item hides. Both get a dotted frame
//   in the text's colour.
// - A tall scroll bar is drawn in bands of a few rows, each into an image of its
//   own that is then copied in. Qt's raster engine hands a fill of more than 95
//   rows to its thread pool and waits for it: on a scroll bar, which is drawn
//   whenever a long project opens, the hand-over cost more than the fill, and the
//   first one started four threads in the middle of the program's start. Only
//   in the styles that draw with the painter alone (Fusion, Windows), for which
//   drawing a control a few times over costs little.

#include <QImage>
#include <QProxyStyle>

namespace vel {

class ProgramStyle final : public QProxyStyle {
public:
    // Takes ownership of base.
    explicit ProgramStyle(QStyle* base);

    // Device rows per band: with at most two spans a row (a frame's two edges),
    // a band stays below the engine's threshold.
    static constexpr int kBandRows = 40;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;

private:
    bool bandsScrollBars_ = false;
    mutable QImage band_;  // kept from one drawing to the next
};

}  // namespace vel
