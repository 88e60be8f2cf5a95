// Centring the window on the screen, before and after the window manager framed it.
#include <gtest/gtest.h>

#include "ui/MainFormPlacement.h"

namespace vel {
namespace {

struct CentreCase {
    const char* What;
    QRect Screen;
    QSize Outer;
    QPoint Expected;
};

void PrintTo(const CentreCase& c, std::ostream* out) {
    *out << c.What;
}

class CentredOnTest : public ::testing::TestWithParam<CentreCase> {};

TEST_P(CentredOnTest, HalvesTheRoomLeftTruncatingTowardZero) {
    EXPECT_EQ(CentredOn(GetParam().Screen, GetParam().Outer), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CentredOnTest,
    ::testing::Values(
        CentreCase{"even room", QRect(0, 0, 1024, 768), QSize(254, 346), QPoint(385, 211)},
        CentreCase{"odd room drops the half", QRect(0, 0, 1025, 769), QSize(254, 346),
                   QPoint(385, 211)},
        CentreCase{"second screen", QRect(1920, 0, 1280, 1024), QSize(280, 400), QPoint(2420, 312)},
        // -199 / 2 is -99, where rounding down would give -100.
        CentreCase{"wider than the screen", QRect(0, 0, 801, 600), QSize(1000, 401),
                   QPoint(-99, 99)}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

const QRect kScreen(0, 0, 1024, 768);
const QSize kCompact(254, 346);  // the window without its frame, compact width

struct FrameCase {
    const char* What;
    QPoint Place;    // the frame's place when the frame became known
    QMargins Frame;  // left, top, right, bottom
    bool Moves;
    QPoint Expected;  // when it moves
};

void PrintTo(const FrameCase& c, std::ostream* out) {
    *out << c.What;
}

class CentringAfterShowTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CentringAfterShowTest, CentresOnceWithTheKnownFrame) {
    const FrameCase& c = GetParam();
    const QPoint centred = CentredOn(kScreen, kCompact);
    CentringAfterShow centring;
    centring.Centred(kScreen, centred, kCompact);
    // Shown, but the window manager has not framed it yet: nothing decided.
    EXPECT_EQ(centring.FrameKnown(centred, QMargins()), std::nullopt);
    EXPECT_TRUE(centring.Pending());

    const std::optional<QPoint> place = centring.FrameKnown(c.Place, c.Frame);
    ASSERT_EQ(place.has_value(), c.Moves);
    if (c.Moves) {
        EXPECT_EQ(*place, c.Expected);
    }
    EXPECT_FALSE(centring.Pending());
    EXPECT_EQ(centring.FrameKnown(c.Place, c.Frame), std::nullopt) << "decided once";
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CentringAfterShowTest,
    ::testing::Values(
        // Outer 254 + 2 by 346 + 20 + 1: left (1024 - 256) / 2, top (768 - 367) / 2.
        FrameCase{"title bar and borders", QPoint(385, 211), QMargins(1, 20, 1, 1), true,
                  QPoint(384, 200)},
        FrameCase{"title bar only", QPoint(385, 211), QMargins(0, 24, 0, 0), true,
                  QPoint(385, 199)},
        FrameCase{"moved by the user before", QPoint(40, 30), QMargins(1, 20, 1, 1), false,
                  QPoint()}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(CentringAfterShow, NothingIsPendingUntilTheWindowWasCentred) {
    CentringAfterShow centring;
    EXPECT_FALSE(centring.Pending());
    EXPECT_EQ(centring.FrameKnown(QPoint(0, 0), QMargins(1, 20, 1, 1)), std::nullopt);

    centring.Centred(kScreen, QPoint(385, 211), kCompact);
    centring.Cancel();
    EXPECT_EQ(centring.FrameKnown(QPoint(385, 211), QMargins(1, 20, 1, 1)), std::nullopt);
}

}  // namespace
}  // namespace vel
