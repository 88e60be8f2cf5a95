// Text placed from known glyphs must sit on exactly the pixels the text engine
// gives it, in every font the window uses; what cannot be placed so is refused.
#include "ui/GlyphText.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include "tests/ui/mainwindow/PixelCompare.h"
#include "ui/WindowStyle.h"

namespace vel {
namespace {

std::vector<QFont> Fonts() {
    std::vector<QFont> fonts;
    for (const QFont& base : {QApplication::font(), FormFont()}) {
        for (const int pixels : {8, 11, 13, 17}) {
            for (const bool bold : {false, true}) {
                QFont font = base;
                font.setPixelSize(pixels);
                font.setBold(bold);
                fonts.push_back(font);
            }
        }
    }
    return fonts;
}

QImage Blank() {
    QImage image(260, 40, QImage::Format_RGB32);
    image.fill(qRgb(250, 250, 240));
    return image;
}

TEST(GlyphTextTest, PlacesDurationsAndDatesAsTheEngineDoes) {
    const QString texts[] = {QStringLiteral("0h 0m 5s"), QStringLiteral("123456h 59m 59s"),
                             QStringLiteral("2025-12-09 12:00:00"),
                             QStringLiteral("09/12/2025 1:02:03 PM"), QStringLiteral("1.2,3")};
    GlyphText glyphs;
    int placedCount = 0;
    for (const QFont& font : Fonts()) {
        // Places that fall between pixels too: the glyphs' own positions round alike.
        for (const QPointF at : {QPointF(3, 4), QPointF(3.5, 4.5), QPointF(7.25, 2)}) {
            for (const QString& text : texts) {
                SCOPED_TRACE(text.toStdString() + " in " + font.toString().toStdString());
                GlyphText::Placed placed;
                if (!glyphs.Place(text, font, placed)) continue;
                ++placedCount;
                QStaticText laid(text);
                laid.setTextFormat(Qt::PlainText);
                laid.prepare(QTransform(), font);
                EXPECT_DOUBLE_EQ(placed.Height, laid.size().height());
                EXPECT_NEAR(placed.Width, laid.size().width(), 1);
                QImage fromGlyphs = Blank();
                {
                    QPainter painter(&fromGlyphs);
                    painter.setPen(QColor(20, 30, 140));
                    painter.drawGlyphRun(at, placed.Run);
                }
                QImage fromEngine = Blank();
                {
                    QPainter painter(&fromEngine);
                    painter.setPen(QColor(20, 30, 140));
                    painter.setFont(font);
                    painter.drawStaticText(at, laid);
                }
                EXPECT_EQ(test::PixelsDiffering(fromGlyphs, fromEngine), 0);
            }
        }
    }
    // The test's fonts on this machine are ones the glyphs serve; otherwise it
    // would compare nothing.
    EXPECT_GT(placedCount, 0);
}

TEST(GlyphTextTest, RefusesWhatItHasNoGlyphFor) {
    GlyphText glyphs;
    GlyphText::Placed placed;
    for (const QString& text : {QStringLiteral("0h 0m 5s \u00e9"), QStringLiteral("Work"),
                                QStringLiteral("12\u0663"), QStringLiteral("x")}) {
        EXPECT_FALSE(glyphs.Place(text, QApplication::font(), placed)) << text.toStdString();
    }
}

}  // namespace
}  // namespace vel
