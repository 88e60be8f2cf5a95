// The program's style draws a scroll bar in bands; what it draws must be exactly
// what its base style draws in one piece, at every scale and position.
#include "ui/ProgramStyle.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QScrollBar>
#include <QStyleFactory>
#include <memory>

#include "tests/ui/mainwindow/PixelCompare.h"

namespace vel {
namespace {

// One bar to draw in both ways. The size is in logical pixels and the image is that size times the
// scale, rounded: 16x97 at 1.5 gives an image of 24x146.
struct ScrollBarCase {
    const char* style;
    Qt::Orientation orientation;
    QSize size;
    int value;  // of 0 .. 1000
    qreal scale;
};

QImage Drawn(QStyle* style, const ScrollBarCase& c) {
    QScrollBar bar(c.orientation);
    bar.setStyle(style);
    bar.setRange(0, 1000);
    bar.setPageStep(40);
    bar.setValue(c.value);
    bar.resize(c.size);
    QImage image(c.size * c.scale, QImage::Format_ARGB32_Premultiplied);
    // Lets the painter map the bar's logical size onto the whole image. Without it a bar at scale
    // 2 would cover only the top left quarter.
    image.setDevicePixelRatio(c.scale);
    // A new QImage holds undefined pixels, so a spot the style leaves unpainted would differ by
    // chance between the two drawings.
    image.fill(qRgb(250, 250, 240));
    bar.render(&image);
    return image;
}

TEST(ProgramStyleTest, BandedScrollBarsAreDrawnAsTheBaseStyleDrawsThem) {
    const ScrollBarCase cases[] = {
        {"Fusion", Qt::Vertical, {16, 300}, 0, 1},
        {"Fusion", Qt::Vertical, {16, 300}, 517, 1},
        {"Fusion", Qt::Vertical, {16, 300}, 1000, 1},
        {"Fusion", Qt::Vertical, {16, 301}, 333, 2},
        {"Fusion", Qt::Vertical, {16, 97}, 1000, 1.5},
        {"Fusion", Qt::Vertical, {16, 41}, 500, 1},  // one band and a row
        {"Fusion", Qt::Horizontal, {300, 16}, 700, 1},
        {"Windows", Qt::Vertical, {16, 300}, 517, 1},
    };
    for (const ScrollBarCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.style << " " << c.size.width() << "x" << c.size.height() << " at "
                     << c.value << " scale " << c.scale);
        std::unique_ptr<QStyle> base(QStyleFactory::create(QString::fromLatin1(c.style)));
        ASSERT_TRUE(base);
        // Gets a base style instance of its own, because the other one stays owned by the
        // unique_ptr above.
        ProgramStyle program(QStyleFactory::create(QString::fromLatin1(c.style)));
        const QImage expected = Drawn(base.get(), c);
        const QImage banded = Drawn(&program, c);
        // Images of different sizes give -1, which fails here as well.
        EXPECT_EQ(test::PixelsDiffering(expected, banded), 0);
    }
}

}  // namespace
}  // namespace vel
