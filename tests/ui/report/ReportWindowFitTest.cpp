// The report window on the screens this process was given: ctest runs it on screens
// of several sizes and scales (CMakeLists.txt), each named in VEL_TEST_SCREEN, and
// on two screens side by side.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <string>

#include "core/ProjectFile.h"
#include "tests/report/ReportTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"
#include "ui/report/ReportWindow.h"

namespace vel::test {
namespace {

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

std::string Text(const QSize& s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// The screen ctest meant, as "1024x768@1.5": the test fails rather than check another.
// A logical size times the scale may be a pixel off the screen's own.
void ExpectTheScreenAsked(const QScreen& screen) {
    const QString asked = QString::fromLocal8Bit(qgetenv("VEL_TEST_SCREEN"));
    if (asked.isEmpty()) return;  // run by hand: whatever screen there is
    const QStringList parts = asked.split(QRegularExpression(QStringLiteral("[x@]")));
    ASSERT_EQ(parts.size(), 3) << asked.toStdString();
    const double scale = screen.devicePixelRatio();
    EXPECT_DOUBLE_EQ(scale, parts[2].toDouble()) << asked.toStdString();
    EXPECT_NEAR(screen.geometry().width() * scale, parts[0].toDouble(), scale)
        << asked.toStdString();
    EXPECT_NEAR(screen.geometry().height() * scale, parts[1].toDouble(), scale)
        << asked.toStdString();
}

// Every control at least as large as it asks to be, so no caption is cut.
void ExpectEveryControlWhole(const QWidget& window, const std::string& fixture) {
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window)) continue;
        QSize wanted;
        if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
            qobject_cast<const QDateEdit*>(w)) {
            wanted = w->sizeHint();
        } else if (qobject_cast<const QComboBox*>(w)) {
            // A list's current text may be elided; its field is never narrower than this.
            wanted = w->minimumSizeHint();
        } else {
            continue;
        }
        const QString caption = w->property("text").toString();
        EXPECT_GE(w->width(), wanted.width())
            << fixture << ": " << w->objectName().toStdString() << " \"" << caption.toStdString()
            << "\" " << Text(w->size()) << " wants " << Text(wanted);
        EXPECT_GE(w->height(), wanted.height())
            << fixture << ": " << w->objectName().toStdString() << " " << Text(w->size())
            << " wants " << Text(wanted);
    }
}

TEST(ReportWindowFitTest, TheWindowLiesOnItsScreenWithEveryCaptionWhole) {
    ExpectTheScreenAsked(*QGuiApplication::primaryScreen());
    const auto oneSession = [] {
        return EncodeSessions(std::vector<TSession>{{Local(2026, 12, 22, 9), Hours(1)}});
    };
    const struct {
        const char* Name;
        int Projects;
        std::string LongName;
    } fixtures[] = {
        {"two projects", 2, ""},
        {"a long name", 2,
         "A project whose name goes on and on, far beyond what any column or legend holds"},
        {"fifty projects", 50, ""},
    };
    for (const auto& f : fixtures) {
        TempDir dir;
        for (int p = 0; p < f.Projects; ++p) {
            dir.Write("Project " + std::to_string(p) + ".velp", oneSession());
        }
        if (!f.LongName.empty()) dir.Write(f.LongName + ".velp", oneSession());
        FakeClock clock{Local(2026, 12, 23, 10)};
        ReportWindowServices services{DefaultFileSystem(), clock, dir.Path(), {}, FixedZone(0), {}};
        ReportWindow window(std::move(services));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();

        const QRect room = window.screen()->availableGeometry();
        EXPECT_TRUE(room.contains(window.frameGeometry()))
            << f.Name << ": the frame " << Text(window.frameGeometry()) << " on a screen of "
            << Text(room);
        ExpectEveryControlWhole(window, f.Name);
        // The table and the chart keep a useful part of the window.
        const auto* table = window.findChild<QWidget*>(QStringLiteral("TotalsTable"));
        const auto* chart = window.findChild<QWidget*>(QStringLiteral("ReportChart"));
        ASSERT_TRUE(table && chart);
        EXPECT_GE(chart->height(), chart->minimumSizeHint().height()) << f.Name;
        EXPECT_GE(table->height(), 3 * table->fontMetrics().height()) << f.Name;
    }
}

// Run by ctest with two screens (CMakeLists.txt): a wide one at scale 1 and, to its
// right, a small one at scale 2.
TEST(ReportWindowScreensTest, MovedToASmallScreenItIsArrangedAndSizedForIt) {
    QScreen *wide = nullptr, *small = nullptr;
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->name() == QStringLiteral("Wide")) wide = s;
        if (s->name() == QStringLiteral("Small")) small = s;
    }
    ASSERT_TRUE(wide && small) << "needs the two screens ctest gives";
    ASSERT_EQ(small->devicePixelRatio(), 2);
    TempDir dir;
    dir.Write("Alpha.velp",
              EncodeSessions(std::vector<TSession>{{Local(2026, 12, 22, 9), Hours(1)}}));
    FakeClock clock{Local(2026, 12, 23, 10)};
    ReportWindow window({DefaultFileSystem(), clock, dir.Path(), {}, FixedZone(0), {}});
    window.move(wide->geometry().topLeft() + QPoint(100, 100));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto* totals = window.findChild<QWidget*>(QStringLiteral("ButtonTotalsCsv"));
    const auto* close = window.findChild<QWidget*>(QStringLiteral("ButtonClose"));
    ASSERT_TRUE(totals && close);
    ASSERT_EQ(window.screen(), wide);
    EXPECT_EQ(close->y(), totals->y()) << "one row of buttons on the wide screen";

    // Dropped a little into the small screen: sized for it, but not moved, although
    // its lower edge now hangs below the screen.
    const QPoint dropped = small->geometry().topLeft() + QPoint(100, 100);
    window.move(dropped);
    QApplication::processEvents();
    ASSERT_EQ(window.screen(), small);
    EXPECT_GT(close->y(), totals->y()) << "the buttons on two rows";
    const QSize room = small->availableGeometry().size();
    EXPECT_LE(window.frameGeometry().width(), room.width()) << Text(window.frameGeometry());
    EXPECT_LE(window.frameGeometry().height(), room.height()) << Text(window.frameGeometry());
    // Within the pixel a change of scale may round the position by.
    EXPECT_LE((window.pos() - dropped).manhattanLength(), 2)
        << "left where it was dropped, not at " << Text(window.frameGeometry());
    ExpectEveryControlWhole(window, "on the small screen");
}

}  // namespace
}  // namespace vel::test
