/*
 * Learns a font's advances once through the text engine, then places short lines by adding up
 * table entries. Place gets the tables from For, which calls Learn for a font not in fonts_. Learn
 * shapes a probe string and returns early, with Usable still false, when pair advances alone do
 * not describe the font. Such a result is kept too, so a refused font is not probed again at each
 * call.
 */
#include "ui/GlyphText.h"

#include <QTextLayout>
#include <QTextOption>

namespace vel {

namespace {

// Far wider than any line here: the line never wraps.
constexpr qreal kUnbounded = 1e6;
// The grid's font and the panel's two weights at each size its fitting tries.
constexpr std::size_t kMostFonts = 32;

}  // namespace

const QString& GlyphText::Characters() {
    // Digits and what durations and the usual date-time formats put between them.
    static const QString characters = QStringLiteral("0123456789 :.,/-hmsAPM");
    return characters;
}

bool GlyphText::Place(const QString& text, const QFont& font, Placed& placed) {
    const FontGlyphs& glyphs = For(font);
    if (!glyphs.Usable) return false;
    QList<quint32> indexes(text.size());
    QList<QPointF> positions(text.size());
    qreal x = 0;
    int previous = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text[i].unicode();
        // Slot covers codes below 128; a higher one is refused before the array is read. placed is
        // still untouched when this loop gives up.
        const int slot = code < glyphs.Slot.size() ? glyphs.Slot[code] : -1;
        if (slot < 0) return false;
        // For "1:2" the glyphs stand at 0, at Pair of "1" and ":", and at that plus Pair of ":"
        // and "2"; Alone of "2" then completes the width.
        if (previous >= 0) x += glyphs.Pair[previous][slot];
        indexes[i] = glyphs.Glyph[slot];
        positions[i] = QPointF(x, glyphs.Ascent);
        previous = slot;
    }
    if (previous >= 0) x += glyphs.Alone[previous];
    placed.Run = QGlyphRun();
    placed.Run.setRawFont(glyphs.Raw);
    placed.Run.setGlyphIndexes(indexes);
    placed.Run.setPositions(positions);
    placed.Width = x;
    placed.Height = glyphs.Height;
    return true;
}

const GlyphText::FontGlyphs& GlyphText::For(const QFont& font) {
    for (const auto& known : fonts_) {
        if (known->Font == font) return *known;
    }
    // Drops the font learnt first, even if it is still in use; it is learnt again when next asked
    // for. A reference from For holds only until its font is dropped here.
    if (fonts_.size() >= kMostFonts) fonts_.erase(fonts_.begin());
    fonts_.push_back(Learn(font));
    return *fonts_.back();
}

bool LayOutOneLine(QTextLayout& layout) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(kUnbounded);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    return layout.lineCount() == 1;
}

std::unique_ptr<GlyphText::FontGlyphs> GlyphText::Learn(const QFont& font) {
    auto learnt = std::make_unique<FontGlyphs>();
    learnt->Font = font;
    learnt->Slot.fill(-1);
    const QString& characters = Characters();
    // The tables and loops below count on exactly kCount characters.
    if (characters.size() != kCount) return learnt;
    for (int slot = 0; slot < kCount; ++slot)
        learnt->Slot[characters[slot].unicode()] = static_cast<signed char>(slot);

    // Every ordered pair side by side: "aaabac…ba…"; each pair also meets the next.
    QString pairs;
    pairs.reserve(2 * kCount * kCount);
    for (const QChar a : characters) {
        for (const QChar b : characters) {
            pairs += a;
            pairs += b;
        }
    }
    QTextLayout layout(pairs, font);
    if (!LayOutOneLine(layout)) return learnt;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1) return learnt;  // another font fills in some character
    const QList<quint32> indexes = runs.front().glyphIndexes();
    const QList<QPointF> positions = runs.front().positions();
    // Fewer glyphs than characters would mean that some were joined, and the two lists could not
    // be matched by index.
    if (indexes.size() != pairs.size() || positions.size() != pairs.size()) return learnt;
    if (positions.front().x() != 0) return learnt;

    std::array<std::array<bool, kCount>, kCount> seen{};
    std::array<bool, kCount> glyphSeen{};
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const int slot = learnt->Slot[pairs[i].unicode()];
        // Place gives each glyph the same height, so one that is raised or lowered rules the font
        // out. Index 0 is the font's missing-character glyph.
        if (positions[i].y() != positions.front().y() || indexes[i] == 0) return learnt;
        if (!glyphSeen[slot]) {
            glyphSeen[slot] = true;
            learnt->Glyph[slot] = indexes[i];
        } else if (learnt->Glyph[slot] != indexes[i]) {
            return learnt;  // shaped by what stands beside it
        }
        if (i + 1 == pairs.size()) break;
        const int next = learnt->Slot[pairs[i + 1].unicode()];
        const qreal advance = positions[i + 1].x() - positions[i].x();
        // The first meeting fills the entry. The joins between pairs bring up many of them again
        // beside other neighbours: "10" occurs inside "0102" and later as a pair of its own, and
        // both must advance alike.
        if (!seen[slot][next]) {
            seen[slot][next] = true;
            learnt->Pair[slot][next] = advance;
        } else if (learnt->Pair[slot][next] != advance) {
            return learnt;  // moved by more than its neighbour
        }
    }
    for (int slot = 0; slot < kCount; ++slot) {
        // Each alone, for the advance at a line's end (trailing blanks included).
        QTextLayout alone(QString(characters[slot]), font);
        if (!LayOutOneLine(alone)) return learnt;
        learnt->Alone[slot] = alone.lineAt(0).horizontalAdvance();
    }
    learnt->Raw = runs.front().rawFont();
    // The line was laid out at y 0, so a glyph's y is the baseline's distance from the top.
    learnt->Ascent = positions.front().y();
    learnt->Height = layout.boundingRect().height();
    // Set last, so that each early return leaves the font refused and Place never reads
    // half-filled tables.
    learnt->Usable = learnt->Raw.isValid();
    return learnt;
}

}  // namespace vel
