// Centring the window on the screen, before and after the window manager framed it.
#include <gtest/gtest.h>

#include <cstdint>

#include "ui/MainFormPlacement.h"

namespace vel {
namespace {

// Checks window geometry by calculation alone, with no window created. CentredOn turns a screen
// and an outer size into a place; CentringAfterShow is told of that place and, once margins arrive
// through FrameKnown, answers with a corrected place or with nothing. The correction is a one-time
// step: Centred makes it pending, and a decision or Cancel ends it. The title bar cases ask
// whether a rectangle at a given place lies whole on one of the screens.
struct CentreCase {
    const char* What;
    QRect Screen;
    QSize Outer;
    QPoint Expected;
};

// GoogleTest finds this by the argument's type and prints the case's name with it; otherwise it
// would print the struct's raw bytes.
void PrintTo(const CentreCase& c, std::ostream* out) {
    *out << c.What;
}

class CentredOnTest : public ::testing::TestWithParam<CentreCase> {};

// Each coordinate is the screen's origin plus half the room left: 1920 + (1280 - 280) / 2 = 2420
// on the second screen. An odd room of 1025 - 254 = 771 gives 385, the same as 770.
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

// The frame adds to the outer size, so the place is worked out again: a title bar of 24 makes the
// height 370 and moves the top from 211 to (768 - 370) / 2 = 199.
TEST_P(CentringAfterShowTest, CentresOnceWithTheKnownFrame) {
    const FrameCase& c = GetParam();
    const QPoint centred = CentredOn(kScreen, kCompact);
    CentringAfterShow centring;
    centring.Centred(kScreen, centred, kCompact);
    // Shown, but the window manager has not framed it yet: nothing decided.
    EXPECT_EQ(centring.FrameKnown(centred, QMargins()), std::nullopt);
    EXPECT_TRUE(centring.Pending());

    const std::optional<QPoint> place = centring.FrameKnown(c.Place, c.Frame);
    // A mismatch ends the test here, so an empty optional is not dereferenced below.
    ASSERT_EQ(place.has_value(), c.Moves);
    if (c.Moves) {
        EXPECT_EQ(*place, c.Expected);
    }
    // A window found away from its centred place is left there, and that counts as the decision
    // too.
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

// The far edges may touch the screen's but not pass them: 768 + 256 = 1024 fits, while 900 + 256 =
// 1156 reaches into the second screen. At INT32_MAX such a sum no longer fits in 32 bits, yet the
// answer still has to be false.
TEST(TitleBarOnAScreen, TheWholeTitleBarMustLieOnOneScreen) {
    // A 1024 x 768 screen with a taller one to its right; the title bar 256 x 20.
    const QList<QRect> screens = {QRect(0, 0, 1024, 768), QRect(1024, 0, 1280, 1024)};
    struct Case {
        const char* what;
        QPoint place;
        bool shown;
    };
    const Case cases[] = {
        {"inside the first screen", QPoint(100, 80), true},
        {"its top left corner", QPoint(0, 0), true},
        {"touching its right edge", QPoint(768, 0), true},
        {"touching its bottom edge", QPoint(0, 748), true},
        {"one pixel left of it", QPoint(-1, 0), false},
        {"one pixel above it", QPoint(0, -1), false},
        {"one pixel below its bottom", QPoint(0, 749), false},
        {"across both screens", QPoint(900, 10), false},
        {"on the second screen, below the first one's bottom", QPoint(1100, 1000), true},
        {"below the second screen", QPoint(1100, 1005), false},
        {"far off (a damaged record)", QPoint(100000, 100000), false},
        {"at the largest values", QPoint(INT32_MAX, INT32_MAX), false},
        {"at the smallest values", QPoint(INT32_MIN, INT32_MIN), false},
        {"left at the smallest value", QPoint(INT32_MIN, 10), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleBarOnAScreen(c.place, 256, 20, screens), c.shown) << c.what;
    }
    EXPECT_FALSE(TitleBarOnAScreen(QPoint(0, 0), 256, 20, {})) << "no screen at all";
}

TEST(CentringAfterShow, NothingIsPendingUntilTheWindowWasCentred) {
    CentringAfterShow centring;
    EXPECT_FALSE(centring.Pending());
    EXPECT_EQ(centring.FrameKnown(QPoint(0, 0), QMargins(1, 20, 1, 1)), std::nullopt);

    centring.Centred(kScreen, QPoint(385, 211), kCompact);
    // Withdraws the pending step, so the place and frame that give (384, 200) in the table above
    // now give nothing.
    centring.Cancel();
    EXPECT_EQ(centring.FrameKnown(QPoint(385, 211), QMargins(1, 20, 1, 1)), std::nullopt);
}

}  // namespace
}  // namespace vel
