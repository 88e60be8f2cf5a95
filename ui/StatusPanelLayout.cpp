/*
 * Lays out and paints a document whose blocks are single unwrapped lines, shaping text with Qt's
 * engine as seldom as it can. Each block has a Line in lines_, at the index of its block number,
 * holding fragments with ready glyph runs that draw paints. A change first tries PlaceFromGlyphs,
 * which keeps the line's height and baseline, then PlaceFromPieces, which takes them from an
 * earlier line of the same fonts, and last LayOutWithEngine. The first two clear the block's
 * QTextLayout, and blockBoundingRect fills it again when someone asks.
 */
#include "ui/StatusPanelLayout.h"

#include <QPainter>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace vel {

namespace {

constexpr qreal kUnbounded = 1e6;  // a line never wraps
// Antialiasing may darken a pixel beside a glyph's box.
constexpr qreal kInkMargin = 2;

// Text that the engine might reorder or join across fragments: left to it.
bool Simple(const QString& text) {
    // Only characters below U+0590, where the Hebrew block begins, pass. An ellipsis (U+2026) is
    // already enough to send its whole line to the engine.
    for (const QChar c : text) {
        if (c.unicode() >= 0x0590 || c.isSurrogate()) return false;
    }
    return true;
}

}  // namespace

StatusPanelLayout::StatusPanelLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document) {
    LayOutAll();
}

QRectF StatusPanelLayout::frameBoundingRect(QTextFrame*) const {
    return QRectF(QPointF(0, 0), size_);
}

qreal StatusPanelLayout::LineWidth(int n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= lines_.size()) return 0;
    return lines_[static_cast<std::size_t>(n)].Width;
}

// Callers go on to read the block's QTextLayout, which is empty after a placement from glyphs. So
// the engine lays the line out here, on demand, and rewrites its Line inside a const method; only
// Top is kept. A change that nobody asks about never pays for this.
QRectF StatusPanelLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid()) return {};
    const auto n = static_cast<std::size_t>(block.blockNumber());
    if (n >= lines_.size()) return {};
    Line& line = lines_[n];
    if (!line.EngineLaidOut) LayOutWithEngine(block, line);
    const qreal margin = document()->documentMargin();
    return QRectF(margin, line.Top, line.Width, line.Height);
}

// blockBoundingRect must come before block.layout() is read, as it fills a cleared layout. A line
// owns its top edge but not its bottom one, so a point on a shared edge belongs to the lower line.
// Above or below all lines the answer is -1 even for a fuzzy hit; beside a line only an exact hit
// gives -1.
int StatusPanelLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingRect(block);
        if (point.y() < box.top() || point.y() >= box.bottom()) continue;
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0) return block.position();
        if (accuracy == Qt::ExactHit && (point.x() < box.left() || point.x() > box.right()))
            return -1;
        return block.position() + layout->lineAt(0).xToCursor(point.x() - box.left());
    }
    return -1;
}

// The text is painted in the palette's text colour alone; colours in the character formats and
// selections in the context play no part.
void StatusPanelLayout::draw(QPainter* painter, const PaintContext& context) {
    const qreal margin = document()->documentMargin();
    painter->save();
    // The view leaves its background to this drawing (StatusPanelView).
    painter->fillRect(context.clip, context.palette.brush(QPalette::Base));
    painter->setPen(context.palette.color(QPalette::Text));
    for (const Line& line : lines_) {
        if (context.clip.isValid() &&
            (line.Top > context.clip.bottom() || line.Top + line.Height < context.clip.top()))
            continue;
        for (const Fragment& fragment : line.Fragments) {
            // A tick draws a few glyphs again: the fragments beside them are left
            // out, with a line's height to spare for glyphs wider than their advance.
            if (context.clip.isValid() &&
                (margin + fragment.Right + line.Height < context.clip.left() ||
                 margin + fragment.Left - line.Height > context.clip.right()))
                continue;
            // A run's x positions count from its fragment's left edge, but its y positions from
            // the line's top with the baseline already in them, so only Top is added here.
            for (const QGlyphRun& run : fragment.Runs)
                painter->drawGlyphRun(QPointF(margin + fragment.Left, line.Top), run);
        }
    }
    painter->restore();
}

void StatusPanelLayout::documentChanged(int from, int, int charsAdded) {
    QTextDocument* doc = document();
    // A new font, margin or page: every line again.
    const bool whole = from == 0 && charsAdded >= doc->characterCount();
    // lines_ is indexed by block number, so a block added or removed would leave later entries
    // describing the wrong blocks.
    if (whole || static_cast<int>(lines_.size()) != doc->blockCount()) {
        LayOutAll();
        emit update(QRectF(0, 0, kUnbounded, kUnbounded));
        return;
    }
    const QTextBlock first = doc->findBlock(from);
    // The last changed character, not the one after it: 3 characters added at 10 end at 12. A pure
    // deletion adds none, and max keeps the position at from instead of the one before it.
    const QTextBlock last = doc->findBlock(std::max(from, from + charsAdded - 1));
    QRectF dirty;
    bool heightsChanged = false;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        Line& line = lines_[static_cast<std::size_t>(block.blockNumber())];
        if (!PlaceFromGlyphs(block, line, dirty)) {
            const qreal height = line.Height;
            LayOut(block, line);
            heightsChanged = heightsChanged || line.Height != height;
            dirty |= QRectF(0, line.Top, kUnbounded, line.Height);
        }
        if (block == last) break;
    }
    // Every Top is summed again from the margin. With a margin of 4, a first line growing from 16
    // to 20 moves the second from 20 to 24, and the repaint starts at 20, the higher of the two
    // places, and runs down without end.
    if (heightsChanged) {
        // The lines below move.
        qreal top = doc->documentMargin();
        for (Line& line : lines_) {
            if (line.Top != top)
                dirty |= QRectF(0, std::min(line.Top, top), kUnbounded, kUnbounded);
            line.Top = top;
            top += line.Height;
        }
    }
    UpdateSize();
    if (dirty.isValid()) emit update(dirty);
}

// Drops all lines but not the glyph, piece and geometry caches, so even a full layout can place
// lines without the engine.
void StatusPanelLayout::LayOutAll() {
    QTextDocument* doc = document();
    lines_.assign(static_cast<std::size_t>(doc->blockCount()), Line{});
    qreal top = doc->documentMargin();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        Line& line = lines_[static_cast<std::size_t>(block.blockNumber())];
        line.Top = top;
        LayOut(block, line);
        top += line.Height;
    }
    UpdateSize();
}

namespace {

constexpr qsizetype kMostPieces = 256;

// Names the resolved fonts of a block's fragments in order, leaving out their text. Blocks with
// equal keys share one height and baseline in geometries_, whatever they say.
QString FontsKey(const QTextBlock& block, const QFont& base) {
    QString key;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment piece = it.fragment();
        if (!piece.isValid() || piece.length() == 0) continue;
        key += piece.charFormat().font().resolve(base).key();
        key += QChar(u'|');
    }
    return key;
}

}  // namespace

void StatusPanelLayout::LayOut(const QTextBlock& block, Line& line) {
    if (PlaceFromPieces(block, line)) return;
    const_cast<QTextBlock&>(block).clearLayout();
    LayOutWithEngine(block, line);
}

// Runs and edges are left for the caller to fill. The font is resolved against the default font in
// every path, because PlaceFromGlyphs compares it with the font stored earlier.
StatusPanelLayout::Fragment StatusPanelLayout::Unplaced(const QTextFragment& piece,
                                                        const QFont& base) {
    Fragment fragment;
    fragment.Text = piece.text();
    fragment.Font = piece.charFormat().font().resolve(base);
    return fragment;
}

// Builds the line from separately shaped fragments. Height and baseline can't be had that way, so
// the engine must have laid out a line of the same fonts before. Nothing in line changes until
// every fragment is placed, so a false return leaves it as it was for the engine.
bool StatusPanelLayout::PlaceFromPieces(const QTextBlock& block, Line& line) {
    if (!Simple(block.text())) return false;
    const QFont base = document()->defaultFont();
    const auto geometry = geometries_.constFind(FontsKey(block, base));
    if (geometry == geometries_.constEnd()) return false;
    std::vector<Fragment> fragments;
    qreal x = 0;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment piece = it.fragment();
        if (!piece.isValid() || piece.length() == 0) continue;
        Fragment fragment = Unplaced(piece, base);
        // Two fragments of one font would be shaped as one by the engine.
        if (!fragments.empty() && fragments.back().Font == fragment.Font) return false;
        GlyphText::Placed glyphs;
        qreal width = 0;
        if (glyphs_.Place(fragment.Text, fragment.Font, glyphs)) {
            fragment.Runs = {glyphs.Run};
            width = glyphs.Width;
        } else {
            const QString key = fragment.Font.key() + QChar(u'|') + fragment.Text;
            auto known = pieces_.constFind(key);
            if (known == pieces_.constEnd()) {
                QTextLayout alone(fragment.Text, fragment.Font);
                if (!LayOutOneLine(alone)) return false;
                // The cache is emptied as a whole at 256 entries. That ends every iterator into
                // it, so known is set anew from the insert that follows.
                if (pieces_.size() >= kMostPieces) pieces_.clear();
                known = pieces_.insert(
                    key, Piece{alone.glyphRuns(), alone.lineAt(0).horizontalAdvance()});
            }
            fragment.Runs = known->Runs;
            width = known->Width;
        }
        // A piece shaped alone sits on a baseline of its own; all are moved to the line's, so that
        // fragments of different fonts stand level. The runs are copies, and the cached ones keep
        // their positions.
        for (QGlyphRun& run : fragment.Runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& position : positions) position.setY(geometry->Baseline);
            run.setPositions(positions);
        }
        fragment.Left = x;
        fragment.Right = x + width;
        x = fragment.Right;
        fragments.push_back(std::move(fragment));
    }
    if (fragments.empty()) return false;
    line.Fragments = std::move(fragments);
    line.Height = geometry->Height;
    line.Baseline = geometry->Baseline;
    line.Width = x;
    line.EngineLaidOut = false;
    // Goes together with EngineLaidOut = false above: the old QTextLayout would answer for the
    // former text, and the flag has blockBoundingRect lay it out anew.
    const_cast<QTextBlock&>(block).clearLayout();
    ++glyphPlaced_;
    return true;
}

// The reference for the other two paths: it fills the block's QTextLayout, then copies each
// fragment's glyphs and edges out of it into the line. For a placeable line it also records the
// geometry that PlaceFromPieces looks up. It leaves Top to the callers.
void StatusPanelLayout::LayOutWithEngine(const QTextBlock& block, Line& line) const {
    QTextLayout* layout = block.layout();
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->setPosition(QPointF(0, 0));
    layout->beginLayout();
    qreal height = 0;
    qreal width = 0;
    for (QTextLine textLine = layout->createLine(); textLine.isValid();
         textLine = layout->createLine()) {
        textLine.setLeadingIncluded(true);
        textLine.setLineWidth(kUnbounded);
        textLine.setPosition(QPointF(0, height));
        height += textLine.height();
        width = std::max(width, textLine.naturalTextWidth());
    }
    layout->endLayout();
    ++engineLaid_;

    line.Height = height;
    line.Width = width;
    line.Baseline = layout->lineCount() > 0 ? layout->lineAt(0).ascent() : 0;
    line.Fragments.clear();
    const QTextLine textLine = layout->lineCount() > 0 ? layout->lineAt(0) : QTextLine();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment piece = it.fragment();
        if (!piece.isValid() || piece.length() == 0) continue;
        Fragment fragment = Unplaced(piece, document()->defaultFont());
        const int start = piece.position() - block.position();
        if (textLine.isValid() && layout->lineCount() == 1) {
            fragment.Left = textLine.cursorToX(start);
            fragment.Right = textLine.cursorToX(start + piece.length());
        }
        fragment.Runs = layout->glyphRuns(start, piece.length());
        for (QGlyphRun& run : fragment.Runs) {
            QList<QPointF> positions = run.positions();
            // Positions are made relative to the fragment, so that it can move sideways with its
            // runs unchanged: a glyph at 47 in a fragment that begins at 40 is stored as 7, and
            // draw adds the 40 again.
            for (QPointF& position : positions) position.rx() -= fragment.Left;
            run.setPositions(positions);
        }
        line.Fragments.push_back(std::move(fragment));
    }
    // Taken from a real glyph where there is one, since placed glyphs get this value as their y
    // and must land where the engine puts its own.
    if (!line.Fragments.empty() && !line.Fragments.front().Runs.empty() &&
        !line.Fragments.front().Runs.front().positions().isEmpty())
        line.Baseline = line.Fragments.front().Runs.front().positions().front().y();
    // Lines of more than one line, or text the engine may reorder, are never placed
    // from glyphs: the fragments' edges would not say where their glyphs go.
    const bool placeable = layout->lineCount() == 1 && Simple(block.text());
    if (!placeable) {
        for (Fragment& fragment : line.Fragments) fragment.Font = QFont();
        // The mark that PlaceFromGlyphs tests first; such a line goes to LayOut at each change.
        line.Baseline = -1;
    } else if (!line.Fragments.empty()) {
        geometries_.insert(FontsKey(block, document()->defaultFont()),
                           Geometry{line.Height, line.Baseline});
    }
    line.EngineLaidOut = true;
}

// The cheapest path, for a change of text within the same fragments and fonts. Unchanged fragments
// keep their runs and width and are only shifted; changed ones must be placed by glyphs_. Every
// refusal comes before line or dirty is touched, so LayOut can take over after a false.
bool StatusPanelLayout::PlaceFromGlyphs(const QTextBlock& block, Line& line, QRectF& dirty) {
    if (line.Baseline < 0 || !Simple(block.text())) return false;
    std::vector<Fragment> placed;
    placed.reserve(line.Fragments.size());
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment piece = it.fragment();
        if (!piece.isValid() || piece.length() == 0) continue;
        Fragment fragment = Unplaced(piece, document()->defaultFont());
        placed.push_back(std::move(fragment));
    }
    if (placed.size() != line.Fragments.size()) return false;
    qreal x = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        Fragment& fragment = placed[i];
        const Fragment& before = line.Fragments[i];
        if (!(fragment.Font == before.Font)) return false;
        qreal width = before.Right - before.Left;
        if (fragment.Text == before.Text) {
            fragment.Runs = before.Runs;
        } else {
            GlyphText::Placed glyphs;
            if (!glyphs_.Place(fragment.Text, fragment.Font, glyphs)) return false;
            QList<QPointF> positions = glyphs.Run.positions();
            for (QPointF& position : positions) position.setY(line.Baseline);
            glyphs.Run.setPositions(positions);
            fragment.Runs = {glyphs.Run};
            width = glyphs.Width;
        }
        fragment.Left = x;
        fragment.Right = x + width;
        x = fragment.Right;
    }

    // What to draw again: from the first glyph that differs in each fragment,
    // before and after, up to its end; every glyph of a fragment that moved.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Fragment& now = placed[i];
        const Fragment& before = line.Fragments[i];
        if (now.Text == before.Text && now.Left == before.Left) continue;
        qsizetype same = 0;
        if (now.Left == before.Left && now.Runs.size() == 1 && before.Runs.size() == 1) {
            const QList<quint32> a = now.Runs.front().glyphIndexes();
            const QList<quint32> b = before.Runs.front().glyphIndexes();
            const QList<QPointF> pa = now.Runs.front().positions();
            const QList<QPointF> pb = before.Runs.front().positions();
            // Positions count as well as glyphs, since a narrower digit shifts all that follow.
            // From 00:41:07 to 00:41:08, with one glyph a character and equal positions, same is 7
            // and only the last glyph is drawn again.
            while (same < a.size() && same < b.size() && a[same] == b[same] && pa[same] == pb[same])
                ++same;
        }
        // Both states are needed: the old ink must be erased where the new text is shorter. From
        // 100 to 10 same is 2, the old third glyph gives a box and the new text gives none. This
        // must run before line.Fragments is replaced, as before refers into it.
        dirty |= InkOf(line, before, same);
        dirty |= InkOf(line, now, same);
    }
    line.Fragments = std::move(placed);
    line.Width = x;
    line.EngineLaidOut = false;
    const_cast<QTextBlock&>(block).clearLayout();
    ++glyphPlaced_;
    return true;
}

// The area covered by a fragment's glyphs from fromGlyph on, counted across all its runs. It uses
// the glyphs' own boxes, as ink may reach beyond the advance. Glyphs without ink, such as spaces,
// give an empty rectangle, which adds nothing to the dirty area.
QRectF StatusPanelLayout::InkOf(const Line& line, const Fragment& fragment,
                                qsizetype fromGlyph) const {
    const qreal margin = document()->documentMargin();
    const QPointF origin(margin + fragment.Left, line.Top);
    QRectF ink;
    qsizetype index = 0;
    for (const QGlyphRun& run : fragment.Runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QRawFont font = run.rawFont();
        for (qsizetype i = 0; i < glyphs.size(); ++i, ++index) {
            if (index < fromGlyph) continue;
            ink |= font.boundingRect(glyphs[i]).translated(origin + positions[i]);
        }
    }
    if (!ink.isValid()) return {};
    // Whole pixels, the line's whole height and a margin for antialiasing.
    const qreal top = std::min(ink.top(), line.Top);
    const qreal bottom = std::max(ink.bottom(), line.Top + line.Height);
    // Rounded outward: ink from 41.3 to 48.6 becomes 39 to 51 with the margin of 2.
    return QRectF(QPointF(std::floor(ink.left() - kInkMargin), std::floor(top)),
                  QPointF(std::ceil(ink.right() + kInkMargin), std::ceil(bottom)));
}

// Needs every Top and Height set, as the height is read off the last line. Two lines of 16 under a
// margin of 4, the wider one 100, make 108 by 40. The signal is sent only for a real change, so an
// edit that keeps the widest line's width and the heights sends none.
void StatusPanelLayout::UpdateSize() {
    const qreal margin = document()->documentMargin();
    qreal width = 0;
    qreal bottom = margin;
    for (const Line& line : lines_) {
        width = std::max(width, line.Width);
        bottom = line.Top + line.Height;
    }
    const QSizeF size(width + 2 * margin, bottom + margin);
    if (size != size_) {
        size_ = size;
        emit documentSizeChanged(size_);
    }
}

}  // namespace vel
