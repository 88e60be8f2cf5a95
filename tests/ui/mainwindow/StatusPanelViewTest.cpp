#include "ui/StatusPanelView.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <string>
#include <vector>

#include "tests/ui/mainwindow/PixelCompare.h"
#include "ui/RtfView.h"
#include "ui/StatusPanelLayout.h"
#include "ui/WindowStyle.h"
#include "ui/plain/StatusPanelText.h"

namespace vel {
namespace {

constexpr int kSmallest = 8;

// A panel as the main window has it: no wrap, no frame, a margin of one pixel.
struct Panel {
    explicit Panel(int width) {
        edit.setLineWrapMode(QTextEdit::NoWrap);
        edit.setFrameShape(QFrame::NoFrame);
        edit.document()->setDocumentMargin(1);
        edit.resize(width, 65);
    }
    QTextEdit edit;
    StatusPanelView view{edit, FormFont(), kSmallest, 0};
};

// (text, bold) of every fragment, one list per line: what the panel draws.
using Fragments = std::vector<std::vector<std::pair<std::string, bool>>>;
Fragments Drawn(const QTextEdit& edit) {
    Fragments lines;
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        lines.emplace_back();
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            lines.back().emplace_back(it.fragment().text().toStdString(),
                                      it.fragment().charFormat().fontWeight() == QFont::Bold);
        }
    }
    return lines;
}

qreal LineWidth(const QTextEdit& edit, int line) {
    const QTextBlock block = edit.document()->findBlockByNumber(line);
    edit.document()->documentLayout()->blockBoundingRect(block);
    return block.layout()->lineAt(0).naturalTextWidth();
}

std::vector<RtfParagraph> Paragraphs(const StatusPanelValues& values) {
    return ReadRtf(StatusPanelRtf(values));
}

const std::string kBegin = "2025-12-09 12:00:00";

struct Step {
    const char* What;
    StatusPanelValues Values;
};

// Each text shown in turn on one panel, changed in place, must look exactly as
// the same text shown at once on a fresh panel: lines, weights and font size.
TEST(StatusPanelViewTest, ChangedInPlaceLooksAsShownAfresh) {
    const std::string longName(120, 'W');
    const Step steps[] = {
        {"nothing open", {}},
        {"opened", {"Alpha", "1h 0m 0s", "", ""}},
        {"begun", {"Alpha", "1h 0m 0s", kBegin, "0h 0m 0s"}},
        {"a tick", {"Alpha", "1h 0m 1s", kBegin, "0h 0m 1s"}},
        {"a tick", {"Alpha", "1h 0m 2s", kBegin, "0h 0m 2s"}},
        {"hours later", {"Alpha", "123456h 59m 59s", kBegin, "123455h 59m 59s"}},
        {"a huge total", {"Alpha", std::string(60, '9') + "h 0m 0s", kBegin, "0h 0m 3s"}},
        {"a small one again", {"Alpha", "1h 0m 4s", kBegin, "0h 0m 4s"}},
        {"a long name", {longName, "1h 0m 4s", kBegin, "0h 0m 4s"}},
        {"a tick with it", {longName, "1h 0m 5s", kBegin, "0h 0m 5s"}},
        {"a short name", {"B", "1h 0m 5s", kBegin, "0h 0m 5s"}},
        {"ended", {"B", "1h 0m 5s", "", ""}},
    };
    // Wide enough for every line at the largest size, and so narrow that the begin
    // takes a smaller one.
    for (const int width : {600, 237, 150}) {
        Panel changed(width);
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.What) + " at width " + std::to_string(width));
            changed.view.Show(Paragraphs(step.Values));
            Panel fresh(width);
            fresh.view.Show(Paragraphs(step.Values));
            EXPECT_EQ(Drawn(changed.edit), Drawn(fresh.edit));
            EXPECT_EQ(changed.view.FontPixels(), fresh.view.FontPixels());
            EXPECT_EQ(changed.edit.document()->defaultFont().pixelSize(), fresh.view.FontPixels());
            EXPECT_EQ(changed.edit.toPlainText(), fresh.edit.toPlainText());
        }
    }
}

TEST(StatusPanelViewTest, LinesTakeTheLargestSizeAtWhichTheyFit) {
    for (const int width : {600, 237, 150, 60}) {
        SCOPED_TRACE(width);
        Panel panel(width);
        panel.view.Show(Paragraphs({"Alpha", "1h 0m 0s", kBegin, "0h 0m 0s"}));
        const int pixels = panel.view.FontPixels();
        ASSERT_GE(pixels, kSmallest);
        ASSERT_LE(pixels, FormFont().pixelSize());
        for (int line = 1; line < 4 && pixels > kSmallest; ++line) {
            EXPECT_LE(LineWidth(panel.edit, line), panel.view.Room()) << line;
        }
        if (pixels < FormFont().pixelSize()) {
            // One size larger, some line would not fit.
            QFont larger = FormFont();
            larger.setPixelSize(pixels + 1);
            panel.edit.document()->setDefaultFont(larger);
            qreal widest = 0;
            for (int line = 1; line < 4; ++line)
                widest = std::max(widest, LineWidth(panel.edit, line));
            EXPECT_GT(widest, panel.view.Room());
        }
    }
}

TEST(StatusPanelViewTest, ALongProjectNameIsElidedNotCutOff) {
    struct Case {
        const char* What;
        std::string Name;
    };
    const Case cases[] = {
        {"letters", std::string(80, 'M')},
        {"words", "A project with a name far longer than the panel is wide, and more"},
        {"beyond the basic plane",
         std::string(40, 'x') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80" + std::string(40, 'y')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Panel panel(237);
        panel.view.Show(Paragraphs({c.Name, "1h 0m 0s", "", ""}));
        const QString line = panel.edit.document()->firstBlock().text();
        ASSERT_TRUE(line.endsWith(QChar(0x2026))) << line.toStdString();
        const QString shownName = line.mid(9).chopped(1);  // after "Project: "
        EXPECT_FALSE(shownName.isEmpty());
        EXPECT_TRUE(QString::fromStdString(c.Name).startsWith(shownName));
        EXPECT_FALSE(shownName.back().isHighSurrogate());
        EXPECT_LE(LineWidth(panel.edit, 0), panel.view.Room());
        EXPECT_TRUE(Drawn(panel.edit)[0].back().second) << "the name stays bold";
        // The other lines keep the largest size; the name does not shrink them.
        EXPECT_EQ(panel.view.FontPixels(), FormFont().pixelSize());
    }
    Panel panel(237);
    panel.view.Show(Paragraphs({"Short", "", "", ""}));
    EXPECT_EQ(panel.edit.document()->firstBlock().text(), "Project: Short");
}

TEST(StatusPanelViewTest, ATickReplacesOnlyTheChangedTextAndKeepsNoUndo) {
    Panel panel(237);
    panel.view.Show(Paragraphs({"Alpha", "1h 0m 0s", kBegin, "0h 0m 0s"}));
    QTextDocument* document = panel.edit.document();
    // Two edits, each of one value: the lines between are left alone.
    std::vector<std::pair<int, int>> changed;  // first position and characters added
    QObject::connect(document, &QTextDocument::contentsChange,
                     [&](int position, int, int added) { changed.emplace_back(position, added); });
    panel.view.Show(Paragraphs({"Alpha", "1h 0m 1s", kBegin, "0h 0m 1s"}));
    const int totalValue = document->findBlockByNumber(1).position() +
                           static_cast<int>(std::string("Project total work time: ").size());
    const int lengthValue = document->findBlockByNumber(3).position() +
                            static_cast<int>(std::string("Current session length: ").size());
    const std::vector<std::pair<int, int>> expected = {{totalValue, 8}, {lengthValue, 8}};
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(document->findBlockByNumber(3).text(), "Current session length: 0h 0m 1s");
    // The same text again changes nothing.
    panel.view.Show(Paragraphs({"Alpha", "1h 0m 1s", kBegin, "0h 0m 1s"}));
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_FALSE(document->isUndoAvailable());
}

// The engine's own document layout, showing what the panel shows.
QImage AsTheEngineDrawsIt(const QTextEdit& shown) {
    QTextEdit reference;
    reference.setLineWrapMode(QTextEdit::NoWrap);
    reference.setFrameShape(QFrame::NoFrame);
    reference.document()->setDocumentMargin(1);
    reference.document()->setDefaultFont(shown.document()->defaultFont());
    reference.resize(shown.size());
    std::vector<RtfParagraph> paragraphs;
    for (const auto& line : Drawn(shown)) {
        paragraphs.emplace_back();
        for (const auto& [text, bold] : line) paragraphs.back().push_back({text, bold});
    }
    ShowRtf(reference, paragraphs);
    return reference.grab().toImage();
}

const StatusPanelLayout* LayoutOf(const QTextEdit& edit) {
    return qobject_cast<const StatusPanelLayout*>(edit.document()->documentLayout());
}

// Whatever way each text came to be shown (afresh, a tick's digits placed from
// glyphs, a long name elided, a smaller size), the panel is drawn pixel for pixel
// as the engine's document layout draws the same document.
TEST(StatusPanelViewTest, DrawsEveryTextAsTheEngineLayoutDoes) {
    const Step steps[] = {
        {"nothing open", {}},
        {"opened", {"Alpha", "1h 0m 0s", "", ""}},
        {"begun", {"Alpha", "1h 0m 0s", kBegin, "0h 0m 0s"}},
        {"a tick", {"Alpha", "1h 0m 1s", kBegin, "0h 0m 1s"}},
        {"ticks on", {"Alpha", "1h 0m 19s", kBegin, "0h 0m 19s"}},
        {"a minute", {"Alpha", "1h 1m 0s", kBegin, "0h 1m 0s"}},
        {"hours later", {"Alpha", "123456h 59m 59s", kBegin, "123455h 59m 59s"}},
        {"a name of another script", {"\u05d0\u05d1\u05d2 Beta", "1h 0m 4s", kBegin, "0h 0m 4s"}},
        {"a tick with it", {"\u05d0\u05d1\u05d2 Beta", "1h 0m 5s", kBegin, "0h 0m 5s"}},
        {"a long name", {std::string(120, 'W'), "1h 0m 5s", kBegin, "0h 0m 5s"}},
        {"a tick with that", {std::string(120, 'W'), "1h 0m 6s", kBegin, "0h 0m 6s"}},
        {"ended", {"B", "1h 0m 6s", "", ""}},
    };
    for (const int width : {600, 237, 150}) {
        Panel panel(width);
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.What) + " at width " + std::to_string(width));
            panel.view.Show(Paragraphs(step.Values));
            const QImage drawn = panel.edit.grab().toImage();
            EXPECT_EQ(test::PixelsDiffering(drawn, AsTheEngineDrawsIt(panel.edit)), 0);
            // Widths read from the engine, after glyphs placed them, are the same.
            for (int line = 0; line < 4; ++line) {
                const qreal placed = LayoutOf(panel.edit)->LineWidth(line);
                EXPECT_DOUBLE_EQ(placed, LineWidth(panel.edit, line)) << line;
            }
        }
    }
}

// A tick places its digits from glyphs and draws again only the pixels around
// the glyphs that changed: every pixel that changed lies in what was drawn again,
// and that is much less than the two lines.
TEST(StatusPanelViewTest, ATickDrawsAgainOnlyTheGlyphsThatChanged) {
    Panel panel(237);
    panel.edit.show();
    panel.view.Show(Paragraphs({"Alpha", "1h 0m 8s", kBegin, "0h 0m 8s"}));
    QCoreApplication::processEvents();
    QRegion painted;
    struct Recorder : QObject {
        QRegion* Painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                *Painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } recorder;
    recorder.Painted = &painted;
    panel.edit.viewport()->installEventFilter(&recorder);
    const StatusPanelLayout* layout = LayoutOf(panel.edit);
    ASSERT_NE(layout, nullptr);
    const std::string seconds[] = {"9s", "10s", "11s", "59s"};
    for (const std::string& second : seconds) {
        SCOPED_TRACE(second);
        const QImage before = panel.edit.grab().toImage();
        painted = QRegion();
        const int placed = layout->GlyphPlacements();
        const int laid = layout->EngineLayouts();
        panel.view.Show(Paragraphs({"Alpha", "1h 0m " + second, kBegin, "0h 0m " + second}));
        QCoreApplication::processEvents();
        const QRegion drawnAgain = painted;  // before the grab below draws it all
        EXPECT_EQ(layout->GlyphPlacements(), placed + 2);
        EXPECT_EQ(layout->EngineLayouts(), laid);
        const QImage after = panel.edit.grab().toImage();
        // The pixels drawn again leave nothing of the digits that were there.
        EXPECT_EQ(test::PixelsDiffering(test::OnScreen(panel.edit), after), 0);
        ASSERT_EQ(before.size(), after.size());
        int changed = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y)) continue;
                ++changed;
                EXPECT_TRUE(drawnAgain.contains(QPoint(x, y))) << x << "," << y;
            }
        }
        if (changed == 0 && test::PixelsDiffering(AsTheEngineDrawsIt(panel.edit), before) == 0)
            GTEST_SKIP() << "this platform's fonts draw the digits alike (wine has no fonts)";
        EXPECT_GT(changed, 0);
        long long area = 0;
        for (const QRect& rect : drawnAgain)
            area += static_cast<long long>(rect.width()) * rect.height();
        const int lineHeight = QFontMetrics(panel.edit.document()->defaultFont()).height();
        EXPECT_LT(area, panel.edit.width() * lineHeight / 2) << "more than the glyphs drawn again";
    }
}

}  // namespace
}  // namespace vel
