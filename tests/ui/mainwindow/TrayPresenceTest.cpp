/*
 * Checks the tray icon apart from the main form, with a plain QWidget as its window and a lambda
 * as the source of the clock's state. Activations are emitted on the icon itself, and ticks are
 * delivered by calling Ticked, so no real tray or timer takes part in them. The tip is built from
 * the state at certain moments only, and much of the checking is about when an old tip stays and
 * when it is renewed. The last group follows the icon's way into the tray: at once, after the
 * window's first exposure, or after a fallback time.
 */
#include "ui/TrayPresence.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace vel {
namespace {

struct ReasonCase {
    QSystemTrayIcon::ActivationReason Reason;
    // How many times toggleWindowRequested must be emitted for one activation with this reason.
    int Requests;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReasonCase; without it a failing case is shown as raw bytes.
void PrintTo(const ReasonCase& c, std::ostream* out) {
    *out << "reason " << c.Reason;
}

class TrayActivationTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(TrayActivationTest, OnlyALeftClickAsksToToggleTheWindow) {
    QWidget window;
    TrayPresence tray(&window);
    QSignalSpy requests(&tray, &TrayPresence::toggleWindowRequested);
    emit tray.Icon().activated(GetParam().Reason);
    EXPECT_EQ(requests.count(), GetParam().Requests);
}

INSTANTIATE_TEST_SUITE_P(Reasons, TrayActivationTest,
                         ::testing::Values(ReasonCase{QSystemTrayIcon::Trigger, 1},
                                           ReasonCase{QSystemTrayIcon::DoubleClick, 0},
                                           ReasonCase{QSystemTrayIcon::Context, 0},
                                           ReasonCase{QSystemTrayIcon::MiddleClick, 0},
                                           ReasonCase{QSystemTrayIcon::Unknown, 0}));

TEST(TrayPresenceTest, PicturesAreBlackOnWhiteSixteenSquare) {
    QWidget window;
    TrayPresence tray(&window);
    for (const QIcon* icon : {&tray.IdleIcon(), &tray.ActiveIcon()}) {
        ASSERT_FALSE(icon->isNull());
        // In RGB32 the alpha byte is set to full, so pixels compare directly with qRgb values.
        const QImage image = icon->pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(16, 16));
        int black = 0, white = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (pixel == qRgb(0, 0, 0))
                    ++black;
                else if (pixel == qRgb(255, 255, 255))
                    ++white;
            }
        }
        // 16 x 16 is 256 pixels, so this sum leaves no room for a third colour or a smoothed edge;
        // the two lower bounds rule out a blank picture.
        EXPECT_EQ(black + white, 256);
        EXPECT_GT(black, 30);
        EXPECT_GT(white, 30);
    }
    EXPECT_NE(tray.IdleIcon().pixmap(16).toImage(), tray.ActiveIcon().pixmap(16).toImage());
}

TEST(TrayPresenceTest, TipIsTheTitleAndThePictureFollowsTheCountingState) {
    QWidget window;
    TrayPresence tray(&window);
    EXPECT_EQ(tray.Icon().toolTip(), "Veltrum");
    // Copies of a QIcon share its cache key, so equal keys show that the very icon was set,
    // without comparing pixels.
    EXPECT_EQ(tray.Icon().icon().cacheKey(), tray.IdleIcon().cacheKey());

    tray.UpdateIcon(true);
    EXPECT_EQ(tray.Icon().icon().cacheKey(), tray.ActiveIcon().cacheKey());
    EXPECT_EQ(window.windowIcon().cacheKey(), tray.ActiveIcon().cacheKey());
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), tray.ActiveIcon().cacheKey());

    tray.UpdateIcon(false);
    EXPECT_EQ(tray.Icon().icon().cacheKey(), tray.IdleIcon().cacheKey());
    EXPECT_EQ(window.windowIcon().cacheKey(), tray.IdleIcon().cacheKey());
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), tray.IdleIcon().cacheKey());
}

TEST(TrayPresenceTest, TheSharedFolderStateIsTheTipsLastLineWhileThereIsOne) {
    QWidget window;
    TrayPresence tray(&window);
    QString footer = QStringLiteral("Shared folder: not reachable since 12:03");
    // The footer is captured by reference and asked for at each refresh; when it is empty its line
    // goes, newline included.
    tray.SetTipFooter([&footer] { return footer; });
    tray.RefreshTip();
    EXPECT_EQ(tray.Icon().toolTip(), "Veltrum\nShared folder: not reachable since 12:03");
    footer.clear();
    tray.RefreshTip();
    EXPECT_EQ(tray.Icon().toolTip(), "Veltrum");
}

// Where the tray host keeps the tip (no icon drawn by Qt here), a counting
// session's tip is renewed on every 60th tick, in the tick's own wake-up.
TEST(TrayPresenceTest, AKeptTipIsRenewedEveryMinuteOfTicksWhileCounting) {
    QWidget window;
    window.show();  // hidden, the clock ticks only when due: see the test below
    TrayPresence tray(&window);
    TrayState state{true, true, false, false, false, "Work", "0h 0m 0s"};
    // The source sees later changes to state, but the tip shows them only when it is built again.
    // That gap is what the ticks below measure.
    tray.SetStateSource([&state] { return state; });
    tray.Add();
    tray.UpdateIcon(true);
    ASSERT_EQ(tray.Icon().toolTip(), "Veltrum\nProject: Work\nCounting: 0h 0m 0s");

    state.Length = "0h 0m 59s";
    // Ticks 1 to 59 leave the old text, although the state already says 59 seconds; the next one
    // is the 60th.
    for (int tick = 1; tick < 60; ++tick) tray.Ticked();
    EXPECT_EQ(tray.Icon().toolTip(), "Veltrum\nProject: Work\nCounting: 0h 0m 0s");
    tray.Ticked();
    EXPECT_EQ(tray.Icon().toolTip(), "Veltrum\nProject: Work\nCounting: 0h 0m 59s");

    // Counted again from each clock command (here a pause and its end), which
    // renews the tip itself.
    state.Length = "0h 1m 20s";
    for (int tick = 0; tick < 20; ++tick) tray.Ticked();
    state.Paused = true;
    tray.UpdateIcon(false);
    EXPECT_EQ(tray.Icon().toolTip(), "Veltrum\nProject: Work\nPaused at 0h 1m 20s");
    state.Paused = false;
    tray.UpdateIcon(true);
    state.Length = "0h 2m 19s";
    // If the 20 ticks before the pause still counted, the 60th would fall among these 59 and the
    // tip would already read 0h 2m 19s.
    for (int tick = 1; tick < 60; ++tick) tray.Ticked();
    EXPECT_EQ(tray.Icon().toolTip(), "Veltrum\nProject: Work\nCounting: 0h 1m 20s");
    tray.Ticked();
    EXPECT_EQ(tray.Icon().toolTip(), "Veltrum\nProject: Work\nCounting: 0h 2m 19s");

    // Paused, no tick renews it.
    state.Paused = true;
    tray.UpdateIcon(false);
    const QString paused = tray.Icon().toolTip();
    state.Length = "0h 3m 0s";
    for (int tick = 0; tick < 120; ++tick) tray.Ticked();
    EXPECT_EQ(tray.Icon().toolTip(), paused);
}

TEST(TrayPresenceTest, WithTheWindowHiddenEveryTickRenewsAKeptTip) {
    QWidget window;  // never shown: its clock ticks only at what is due, a minute apart
    TrayPresence tray(&window);
    TrayState state{true, true, false, false, false, "Work", "0h 0m 0s"};
    tray.SetStateSource([&state] { return state; });
    tray.Add();
    tray.UpdateIcon(true);
    // One tick is enough for each length here: counted to 60, ticks a minute apart would renew the
    // tip once an hour.
    for (const char* length : {"0h 1m 0s", "0h 2m 0s", "0h 2m 31s"}) {
        state.Length = length;
        tray.Ticked();
        EXPECT_EQ(tray.Icon().toolTip().toStdString(),
                  std::string("Veltrum\nProject: Work\nCounting: ") + length);
    }
}

// The icon goes into the tray only when asked: at once, or after the window's first
// exposure so that the window's first drawing waits on no tray host.
TEST(TrayPresenceAddTest, TheIconWaitsForAddAndIsAddedOnce) {
    QWidget window;
    TrayPresence tray(&window);
    EXPECT_FALSE(tray.Added());
    EXPECT_FALSE(tray.Icon().isVisible());
    tray.Add();
    EXPECT_TRUE(tray.Added());
    EXPECT_TRUE(tray.Icon().isVisible());
    tray.Add();
    tray.AddAfterFirstExpose(0);
    EXPECT_TRUE(tray.Icon().isVisible());
}

TEST(TrayPresenceAddTest, AnIconAddedLateShowsThePictureAndTipOfTheMoment) {
    QWidget window;
    TrayPresence tray(&window);
    tray.SetStateSource([] {
        TrayState state;
        state.ProjectOpen = true;
        state.Project = "Work";
        state.Running = true;
        state.Length = "0h 0m 5s";
        return state;
    });
    // The state changes before the icon is in the tray, so Add must not bring back the idle
    // picture or the bare title.
    tray.UpdateIcon(true);
    tray.Add();
    EXPECT_EQ(tray.Icon().icon().cacheKey(), tray.ActiveIcon().cacheKey());
    EXPECT_EQ(tray.Icon().toolTip(), "Veltrum\nProject: Work\nCounting: 0h 0m 5s");
    EXPECT_EQ(tray.Icon().contextMenu(), &tray.Menu());
    QSignalSpy requests(&tray, &TrayPresence::toggleWindowRequested);
    emit tray.Icon().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(requests.count(), 1);
}

TEST(TrayPresenceAddTest, AShownWindowGetsTheIconAfterItsFirstExposure) {
    QWidget window;
    window.resize(100, 100);
    TrayPresence tray(&window);
    window.show();
    // The fallback is an hour away and the wait below ends after 10 seconds, so only the exposure
    // can have added the icon. It arrives through the event loop, which is why Added is still
    // false on the next line.
    tray.AddAfterFirstExpose(3600 * 1000);  // no fallback within the test
    EXPECT_FALSE(tray.Added());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.Added(); }, 10000));
    EXPECT_TRUE(window.windowHandle()->isExposed());
    EXPECT_TRUE(tray.Icon().isVisible());
}

TEST(TrayPresenceAddTest, AWindowThatIsNeverExposedGetsItAfterTheFallback) {
    QWidget window;
    // Asking for the id creates the native window, so there is a window handle to watch, unlike in
    // the next test, where the icon is added at once.
    window.winId();  // native, never shown
    TrayPresence tray(&window);
    // Even a fallback of 0 ms waits for the event loop, so nothing is added before this call
    // returns.
    tray.AddAfterFirstExpose(0);
    EXPECT_FALSE(tray.Added());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tray.Added(); }, 10000));
    EXPECT_FALSE(window.windowHandle()->isExposed());
}

TEST(TrayPresenceAddTest, AWindowNotYetNativeGetsItAtOnce) {
    QWidget window;
    TrayPresence tray(&window);
    tray.AddAfterFirstExpose(3600 * 1000);
    EXPECT_TRUE(tray.Added());
}

}  // namespace
}  // namespace vel
