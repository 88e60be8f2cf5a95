#pragma once
// One line of plain text placed from glyphs looked up once per font, for the
// characters that durations and date-times are written in. Shaping a line with
// the text engine costs far more than drawing it; for these characters, in a font
// that neither joins them nor moves them by what stands further off than the
// next, a glyph's place is the sum of the advances before it, each advance the
// one its pair with the next character has (kerning). The engine's work is done
// once per font: every ordered pair of the characters shaped side by side, which
// also checks that each character is always one glyph, the same, as far from the
// next as its pair says. A font that fails, or a text with any other character,
// is left to the engine (Place returns false).

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <array>
#include <memory>
#include <vector>

namespace vel {

class GlyphText {
public:
    struct Placed {
        QGlyphRun Run;     // glyph positions relative to the line's top left
        qreal Width = 0;   // the sum of the advances
        qreal Height = 0;  // the line's height, as the engine gives it
    };

    // text placed as the text engine would place it on one line of font, or false
    // when it cannot be placed here.
    bool Place(const QString& text, const QFont& font, Placed& placed);

    // The characters placed here.
    static const QString& Characters();

private:
    static constexpr int kCount = 22;  // Characters().size()
    struct FontGlyphs {
        QFont Font;
        QRawFont Raw;
        bool Usable = false;
        qreal Ascent = 0;
        qreal Height = 0;
        std::array<signed char, 128> Slot;  // a character's place in Characters(), or -1
        std::array<quint32, kCount> Glyph{};
        std::array<qreal, kCount> Alone{};  // the advance of a character at the line's end
        std::array<std::array<qreal, kCount>, kCount> Pair{};  // [this][next]
    };
    const FontGlyphs& For(const QFont& font);
    static std::unique_ptr<FontGlyphs> Learn(const QFont& font);

    std::vector<std::unique_ptr<FontGlyphs>> fonts_;
};

// Lays out the layout's text as one line that never wraps, leading included, as a
// static text does; false when it still takes more or fewer than one line.
bool LayOutOneLine(QTextLayout& layout);

}  // namespace vel
