// The two pictures at every drawn size: the icon hands out the drawn one for a
// size, also at twice the scale, rather than scaling another.
#include "ui/AppIcons.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QPixmap>

#include <ostream>
#include <vector>

#include "tests/ui/mainwindow/PixelCompare.h"

namespace vel {
namespace {

struct PictureCase {
    AppPicture Picture;
    int Size;
};

// Makes a failing case readable as, for example, "idle 16 px". It must stay in the namespace of
// PictureCase for googletest to find it.
void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << (c.Picture == AppPicture::Idle ? "idle" : "active") << ' ' << c.Size << " px";
}

using test::PixelsDiffering;

// Pairs both pictures with each entry of kPictureSizes, so a size added there is tested without a
// change here, and fails until both pictures exist for it.
std::vector<PictureCase> AllDrawn() {
    std::vector<PictureCase> cases;
    for (AppPicture picture : {AppPicture::Idle, AppPicture::Active})
        for (int size : kPictureSizes) cases.push_back({picture, size});
    return cases;
}

class DrawnPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(DrawnPictureTest, IsAnOpaqueDarkPictureOnWhiteOfItsSize) {
    const QString path = PicturePath(GetParam().Picture, GetParam().Size);
    // Checked first because QImage gives a null image for a missing file, and the size check would
    // then fail without naming the path.
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    const QImage image(path);
    const int n = GetParam().Size;
    ASSERT_EQ(image.size(), QSize(n, n));
    int dark = 0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const QRgb pixel = image.pixel(x, y);
            ASSERT_EQ(qAlpha(pixel), 255) << "at " << x << "," << y;
            if (qGray(pixel) < 128) ++dark;
        }
    }
    for (QPoint corner : {QPoint(0, 0), QPoint(n - 1, 0), QPoint(0, n - 1), QPoint(n - 1, n - 1)})
        EXPECT_EQ(qGray(image.pixel(corner)), 255) << "corner " << corner.x() << "," << corner.y();
    // Neither a blank square nor a filled one.
    EXPECT_GT(dark, n * n / 6);
    // The limits scale with the area: at 16 pixels a side there are 256 pixels, and more than 42
    // but fewer than 170 must be dark.
    EXPECT_LT(dark, n * n * 2 / 3);
}

TEST_P(DrawnPictureTest, TheIconHandsOutTheDrawnSize) {
    const int n = GetParam().Size;
    const QIcon icon = LoadPicture(GetParam().Picture);
    EXPECT_TRUE(icon.availableSizes().contains(QSize(n, n)));
    // The ratio is given outright, so the result does not depend on the scale of the screen the
    // test runs on.
    const QPixmap pixmap = icon.pixmap(QSize(n, n), 1.0);
    ASSERT_EQ(pixmap.size(), QSize(n, n));
    EXPECT_EQ(PixelsDiffering(pixmap.toImage(), QImage(PicturePath(GetParam().Picture, n))), 0);
}

// More than a tenth of the pixels must differ, at 16 pixels a side at least 26, so that the two
// states can be told apart at a glance.
TEST_P(DrawnPictureTest, IdleAndCountingDiffer) {
    const int n = GetParam().Size;
    EXPECT_GT(PixelsDiffering(QImage(PicturePath(AppPicture::Idle, n)),
                              QImage(PicturePath(AppPicture::Active, n))),
              n * n / 10);
}

INSTANTIATE_TEST_SUITE_P(Drawn, DrawnPictureTest, ::testing::ValuesIn(AllDrawn()));

// At twice the scale a logical size is shown by the picture drawn at double the
// pixels where there is one: sharp, not a small one blown up.
struct ScaledCase {
    AppPicture Picture;
    int Logical;
};

void PrintTo(const ScaledCase& c, std::ostream* out) {
    *out << (c.Picture == AppPicture::Idle ? "idle" : "active") << ' ' << c.Logical << " px at 2x";
}

class DoubleScaleTest : public ::testing::TestWithParam<ScaledCase> {};

// A logical 16 must come back as 32 by 32 pixels with a ratio of 2, which still takes up 16
// logical units when drawn.
TEST_P(DoubleScaleTest, UsesThePictureDrawnAtTwiceTheSize) {
    const int n = GetParam().Logical;
    const QPixmap pixmap = LoadPicture(GetParam().Picture).pixmap(QSize(n, n), 2.0);
    ASSERT_EQ(pixmap.size(), QSize(2 * n, 2 * n));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
    const QImage drawn(PicturePath(GetParam().Picture, 2 * n));
    // Stops with the path if the double size was not drawn, before the comparison runs on a null
    // image.
    ASSERT_FALSE(drawn.isNull()) << PicturePath(GetParam().Picture, 2 * n).toStdString();
    EXPECT_EQ(PixelsDiffering(pixmap.toImage(), drawn), 0);
}

// These need pictures drawn at 32, 48 and 64 pixels. A logical size belongs here just when its
// double is among the drawn ones.
INSTANTIATE_TEST_SUITE_P(
    Scaled, DoubleScaleTest,
    ::testing::Values(ScaledCase{AppPicture::Idle, 16}, ScaledCase{AppPicture::Active, 16},
                      ScaledCase{AppPicture::Idle, 24}, ScaledCase{AppPicture::Active, 24},
                      ScaledCase{AppPicture::Idle, 32}, ScaledCase{AppPicture::Active, 32}));

}  // namespace
}  // namespace vel
