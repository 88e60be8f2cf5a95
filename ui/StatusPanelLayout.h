#pragma once
// The status panel's document layout: one line per block, no wrap, blocks one
// under the other inside the document's margin, each line placed where the
// text engine's own document layout places it. The engine's layout shapes a
// whole line again when any character of it changes, and asks for the whole line
// to be drawn again; a tick changes a digit or two. Here a change that only
// rewrites fragments of durations and date-times (GlyphText's characters) keeps
// the line's other fragments as shaped, places the new ones from known glyphs,
// and asks for only the glyphs that differ to be drawn again. Any other change
// lays the line out from its fragments, each shaped alone once and kept (which
// is how the engine shapes them: a fragment is a run of one format), where the
// engine has laid out a line of the same fonts before; else with the engine.

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextFragment>
#include <vector>

#include "ui/GlyphText.h"

class QTextBlock;

namespace vel {

class StatusPanelLayout final : public QAbstractTextDocumentLayout {
    Q_OBJECT

public:
    explicit StatusPanelLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return size_; }
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    // Lays the block out with the engine (block.layout()) if it was placed from
    // glyphs since, so that its layout can be read.
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // The natural width of line n, as the engine's layout would give it; 0 beyond
    // the lines.
    qreal LineWidth(int n) const;
    // Lines placed from known glyphs and lines laid out by the engine, since creation.
    int GlyphPlacements() const { return glyphPlaced_; }
    int EngineLayouts() const { return engineLaid_; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    struct Fragment {
        QString Text;
        QFont Font;
        qreal Left = 0;         // from the line's left
        qreal Right = 0;        // where the next fragment starts
        QList<QGlyphRun> Runs;  // positions from the fragment's left, on the line's baseline
    };
    // A fragment's text and font, with nothing placed yet.
    static Fragment Unplaced(const QTextFragment& piece, const QFont& base);
    struct Line {
        qreal Top = 0;
        qreal Height = 0;
        qreal Baseline = 0;  // from the line's top
        qreal Width = 0;
        std::vector<Fragment> Fragments;
        bool EngineLaidOut = false;  // block.layout() holds the line as it is
    };

    void LayOutAll();
    // Places the block's line from glyphs where only such fragments changed;
    // the region to draw again is added to dirty.
    bool PlaceFromGlyphs(const QTextBlock& block, Line& line, QRectF& dirty);
    void LayOutWithEngine(const QTextBlock& block, Line& line) const;
    // Places the line from its fragments, each shaped alone once (or placed from
    // glyphs), where the engine has laid out a line of the same fonts before.
    bool PlaceFromPieces(const QTextBlock& block, Line& line);
    void LayOut(const QTextBlock& block, Line& line);
    void UpdateSize();
    QRectF InkOf(const Line& line, const Fragment& fragment, qsizetype fromGlyph) const;

    struct Piece {
        QList<QGlyphRun> Runs;
        qreal Width = 0;
    };
    struct Geometry {
        qreal Height = 0;
        qreal Baseline = 0;
    };
    // Fragments shaped alone, by font and text; lines' heights and baselines by
    // their fonts, as the engine laid them out.
    QHash<QString, Piece> pieces_;
    mutable QHash<QString, Geometry> geometries_;

    mutable std::vector<Line> lines_;
    QSizeF size_;
    GlyphText glyphs_;
    int glyphPlaced_ = 0;
    mutable int engineLaid_ = 0;
};

}  // namespace vel
