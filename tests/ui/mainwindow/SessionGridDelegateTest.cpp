// The session grid's cells as the light delegate paints them: the selection's
// colours, the text clipped at the cell, nothing for a blank cell.
#include "ui/SessionGridDelegate.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace vel {
namespace {

// Dark and unlike the highlight and text colours below, so any pixel the delegate touches can be
// told from one it left alone.
const QRgb kOutside = qRgb(1, 2, 3);  // what the image holds before painting
const QColor kHighlight(200, 0, 0);
const QColor kHighlightedText(255, 255, 0);
const QColor kText(0, 0, 200);
const QRect kCell(10, 10, 60, 20);

struct CellCase {
    const char* What;
    QString Text;
    bool Selected;
    bool Enabled;
    bool TextPixels;  // some pixel of the cell in the text's colour family
};

// GoogleTest finds this by argument lookup and prints the case's description in a failure instead
// of the struct's raw bytes.
void PrintTo(const CellCase& c, std::ostream* out) {
    *out << c.What;
}

// Takes the two ends in either order, since the ink may be darker or lighter than the background
// in a channel. The slack of 2 allows for rounding in the blend: between 200 and 255 it accepts
// 198 to 257, and between 0 and 0 nothing above 2.
bool Between(int value, int a, int b) {
    return value >= std::min(a, b) - 2 && value <= std::max(a, b) + 2;
}

class SessionGridDelegateTest : public ::testing::TestWithParam<CellCase> {
protected:
    // Paints one cell of a one-by-one model into an image larger than the cell. The cell covers x
    // 10 to 69 and y 10 to 29 of 120 by 40 pixels, so a border is left on each side where text
    // running over would show.
    QImage Paint(const CellCase& c) {
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), c.Text);
        QImage image(120, 40, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so the fill must come before painting for the test
        // to know what was there.
        image.fill(kOutside);
        QStyleOptionViewItem option;
        option.rect = kCell;
        option.state = QStyle::State_Active;
        if (c.Enabled) option.state |= QStyle::State_Enabled;
        if (c.Selected) option.state |= QStyle::State_Selected;
        option.font = QApplication::font();
        option.fontMetrics = QFontMetrics(option.font);
        // The same colours go into all three groups, so the result does not hang on which group
        // the delegate reads for an active cell.
        for (QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option.palette.setColor(group, QPalette::Highlight, kHighlight);
            option.palette.setColor(group, QPalette::HighlightedText, kHighlightedText);
            option.palette.setColor(group, QPalette::Text, kText);
        }
        // Must follow the loop, which sets this entry to the ordinary text colour. Green makes a
        // disabled cell fail if its text is drawn from another group.
        option.palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0, 200, 0));
        QPainter painter(&image);
        SessionGridDelegate delegate;
        delegate.paint(&painter, option, model.index(0, 0));
        return image;
    }
};

TEST_P(SessionGridDelegateTest, PaintsTheCellOnlyInItsColours) {
    const CellCase& c = GetParam();
    const QImage image = Paint(c);
    // An unselected cell is expected to keep what the image already held: the delegate fills a
    // background only for a selection.
    const QRgb background = c.Selected ? kHighlight.rgb() : kOutside;
    const QColor ink = !c.Enabled ? QColor(0, 200, 0) : (c.Selected ? kHighlightedText : kText);
    bool inked = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (!kCell.contains(x, y)) {
                // ASSERT rather than EXPECT ends the test at the first stray pixel instead of
                // reporting thousands of them.
                ASSERT_EQ(pixel, kOutside) << "painted outside the cell at " << x << "," << y;
                continue;
            }
            if (pixel == background) continue;
            // Antialiased text blends the ink into the background, channel by channel.
            const QColor seen(pixel);
            const QColor from(background);
            // Each channel is checked on its own. Plain text blends from (1, 2, 3) to (0, 0, 200),
            // so red may be at most 3, green at most 4, and blue 1 to 202; a green or yellow pixel
            // fails.
            EXPECT_TRUE(Between(seen.red(), from.red(), ink.red()) &&
                        Between(seen.green(), from.green(), ink.green()) &&
                        Between(seen.blue(), from.blue(), ink.blue()))
                << "a pixel of another colour at " << x << "," << y;
            inked = true;
        }
    }
    // Ink in the corner would pass the loop above, being a permitted colour; this demands that the
    // text starts clear of it.
    EXPECT_EQ(image.pixel(kCell.topLeft()), background);
    // Without this, a delegate that draws no text at all would pass, as would one that puts ink in
    // a blank cell.
    EXPECT_EQ(inked, c.TextPixels);
}

// Test names may not hold blanks, so they are numbered from the position, Case0 to Case5. A case
// inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cells, SessionGridDelegateTest,
    ::testing::Values(CellCase{"plain text", QStringLiteral("0h 0m 5s"), false, true, true},
                      CellCase{"selected text", QStringLiteral("0h 0m 5s"), true, true, true},
                      CellCase{"disabled text", QStringLiteral("0h 0m 5s"), false, false, true},
                      CellCase{"blank cell", QString(), false, true, false},
                      CellCase{"blank selected cell", QString(), true, true, false},
                      CellCase{"longer than the cell",
                               QStringLiteral("2025-12-09 12:00:00 and a lot more"), true, true,
                               true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The text laid out once and drawn from there sits on exactly the pixels that
// drawing it afresh in the cell gives, clipped alike.
TEST(SessionGridDelegateTextTest, DrawsTheTextAsDrawingItAfreshWould) {
    QFont small = QApplication::font();
    small.setPixelSize(11);
    QFont bold = small;
    bold.setBold(true);
    // A text that fits easily, a longer one, one beyond the cell's width, and one with an accent,
    // descenders and a tall bar that tries the upper and lower edges.
    const QString texts[] = {QStringLiteral("0h 0m 5s"), QStringLiteral("2025-12-09 12:00:00"),
                             QStringLiteral("123456h 59m 59s and more than the cell holds"),
                             QStringLiteral("g\u00e9q|")};
    for (const QFont& font : {QApplication::font(), small, bold}) {
        // 20 and 21 differ by one pixel, which tries the rounding when the text is centred
        // vertically; 13 leaves little or no room above and below it.
        for (const int height : {20, 21, 13}) {
            for (const QString& text : texts) {
                SCOPED_TRACE(text.toStdString() + " in " + std::to_string(height) + " px, " +
                             font.toString().toStdString());
                QStandardItemModel model(1, 1);
                model.setData(model.index(0, 0), text);
                QStyleOptionViewItem option;
                option.rect = QRect(10, 10, 90, height);
                option.state = QStyle::State_Active | QStyle::State_Enabled;
                option.font = font;
                option.fontMetrics = QFontMetrics(font);
                option.palette.setColor(QPalette::Text, kText);
                QImage painted(140, 50, QImage::Format_RGB32);
                painted.fill(kOutside);
                {
                    // The inner block ends the painter, and so the painting, before the image is
                    // compared.
                    QPainter painter(&painted);
                    // A new delegate for each combination, so that the second paint can draw only
                    // on what the first one kept for this same font, height and text.
                    SessionGridDelegate delegate;
                    delegate.paint(&painter, option, model.index(0, 0));
                    delegate.paint(&painter, option, model.index(0, 0));  // from what it kept
                }
                QImage afresh(140, 50, QImage::Format_RGB32);
                afresh.fill(kOutside);
                {
                    QPainter painter(&afresh);
                    // Asked of the delegate, so both images indent the text alike whatever the
                    // margin is.
                    const int margin = SessionGridDelegate::TextMargin(nullptr);
                    painter.setFont(font);
                    painter.setPen(kText);
                    // Twice, because the delegate painted twice: antialiased edges blended over
                    // themselves come out stronger, and a single drawing here would differ from
                    // the other image.
                    for (int i = 0; i < 2; ++i) {
                        // drawText clips to this rectangle as long as Qt::TextDontClip is not
                        // given, which is the clipping the delegate has to match.
                        painter.drawText(option.rect.adjusted(margin, 0, -margin, 0),
                                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                         text);
                    }
                }
                EXPECT_TRUE(painted == afresh);
            }
        }
    }
}

}  // namespace
}  // namespace vel
