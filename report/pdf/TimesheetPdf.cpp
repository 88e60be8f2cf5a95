/*
 * Draws a timesheet into a PDF by running the same layout twice. The first Layout has no painter
 * and only counts pages; the second draws, and can print "Page 1 of 3" because the count is known
 * by then. Run passes the sheet from top to bottom through Line and Row, which ask Room for space
 * and then move y_ down. Page breaks must therefore depend on measured heights alone, never on
 * whether a painter is present, or the two passes would disagree.
 */
#include "report/pdf/TimesheetPdf.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <functional>
#include <memory>

namespace vel {

namespace {

// Points: the writer's resolution is 72 dots per inch.
constexpr double kMargin = 42;
// A strip of this height above the bottom margin is kept free of text for the page number.
constexpr double kFooter = 24;
constexpr double kGap = 4;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Lays the sheet out over pages and, with a painter, draws it; returns the pages used.
class Layout {
public:
    // A null painter makes this the measuring pass, in which pages is not used. The position and
    // page number start here and are not reset by Run, so each pass needs a new Layout.
    Layout(QPdfWriter& writer, QPainter* painter, int pages)
        : writer_(writer), painter_(painter), pages_(pages) {
        body_ = QFont(QStringLiteral("DejaVu Sans"));
        body_.setStyleHint(QFont::SansSerif);
        body_.setPointSizeF(9);
        bold_ = body_;
        bold_.setBold(true);
        heading_ = bold_;
        heading_.setPointSizeF(12);
        title_ = bold_;
        title_.setPointSizeF(18);
        const QRectF page = writer.pageLayout().paintRect(QPageLayout::Point);
        width_ = page.width() - 2 * kMargin;
        // The writer's own margins are zero, so kMargin is taken off by hand. On A4, 842 points
        // high, text ends at 842 - 42 - 24 = 776.
        bottom_ = page.height() - kMargin - kFooter;
        height_ = page.height();
        // Begin, End, Length, then the note takes the rest.
        const QFontMetricsF m(body_, &writer_);
        // Widths come from sample texts, measured for the writer and not the screen. The 12 points
        // are the gap to the next column, which Row takes off again when it draws.
        const double stamp = m.horizontalAdvance(QStringLiteral("2026-12-31 23:59:59")) + 12;
        columns_[0] = kMargin;
        columns_[1] = columns_[0] + stamp;
        columns_[2] = columns_[1] + stamp;
        columns_[3] = columns_[2] + m.horizontalAdvance(QStringLiteral("9999h 59m 59s")) + 12;
        y_ = kMargin;
    }

    int Run(const Timesheet& sheet) {
        Line(title_, Q(sheet.Title));
        if (!sheet.Person.empty()) Line(body_, Q(sheet.Person));
        if (!sheet.Range.empty()) Line(body_, Q(sheet.Range));
        y_ += 2 * kGap;
        if (sheet.Projects.empty()) Line(body_, QStringLiteral("No sessions in this range"));
        for (const TimesheetProject& project : sheet.Projects) {
            // A heading never stands alone at the foot of a page.
            Room(RowHeight(heading_, Q(project.Name)) + 3 * RowHeight(body_, QStringLiteral("X")));
            y_ += kGap;
            Line(heading_, Q(project.Name));
            for (const TimesheetPeriod& period : project.Periods) {
                // Room for the label, the column heads and one single-line row, so that a period
                // does not start with its heads alone at the foot of a page.
                Room(3 * RowHeight(body_, QStringLiteral("X")));
                Line(bold_, Q(period.Label));
                Row(bold_, {"Begin", "End", "Length", "Note"});
                for (const TimesheetRow& row : period.Rows)
                    Row(body_, {row.Begin, row.End, row.Length, row.Note});
                Row(bold_, {"Total", "", period.Total, ""}, true);
                y_ += kGap;
            }
            Line(bold_, Q("Total " + project.Name + ": " + project.Total));
        }
        y_ += kGap;
        Line(heading_, Q("Grand total: " + sheet.GrandTotal));
        Footer();
        // page_ counts from 0. The measuring pass's result becomes pages_ of the drawing pass.
        return page_ + 1;
    }

private:
    // Without a width this is the height of one line; with one, the text is wrapped to it in a box
    // tall enough (1e6) not to limit the result. The 2 points are line spacing.
    double RowHeight(const QFont& font, const QString& text, double width = 0) const {
        const QFontMetricsF m(font, &writer_);
        if (width <= 0) return m.height() + 2;
        return m.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height() + 2;
    }

    // Starts a new page unless height fits on this one.
    void Room(double height) {
        // At the top of a page nothing is gained by another break, so a block too tall for any
        // page is placed there instead of leaving an empty page behind. Otherwise, on A4, y_ = 770
        // and a height of 13 pass 776 and start a new page. The footer has to be drawn before
        // newPage, while its own page is still current.
        if (y_ + height <= bottom_ || y_ <= kMargin) return;
        Footer();
        ++page_;
        if (painter_) writer_.newPage();
        y_ = kMargin;
    }

    void Line(const QFont& font, const QString& text) {
        const double h = RowHeight(font, text, width_);
        Room(h);
        if (painter_) {
            painter_->setFont(font);
            painter_->drawText(QRectF(kMargin, y_, width_, h), Qt::TextWordWrap, text);
        }
        y_ += h;
    }

    // Takes at most four cells, the size of texts. Only the note can make a row taller than one
    // line; the other columns are sized for their samples. With rule, a line is drawn above the
    // row, which sets off the totals.
    void Row(const QFont& font, std::initializer_list<std::string> cells, bool rule = false) {
        QString texts[4];
        int i = 0;
        for (const std::string& c : cells) texts[i++] = Q(c);
        const double noteWidth = kMargin + width_ - columns_[3];
        double h = RowHeight(font, QStringLiteral("X"));
        h = std::max(h, RowHeight(font, texts[3], noteWidth));
        // A note longer than a page is cut at the page's foot rather than lost.
        h = std::min(h, bottom_ - kMargin);
        Room(h);
        if (painter_) {
            painter_->setFont(font);
            if (rule) painter_->drawLine(QPointF(kMargin, y_), QPointF(kMargin + width_, y_));
            for (int c = 0; c < 4; ++c) {
                // Each cell ends 12 points before the next column, the note at the right margin.
                const double right = c == 3 ? kMargin + width_ : columns_[c + 1] - 12;
                const Qt::Alignment align = c == 2 ? Qt::AlignRight : Qt::AlignLeft;
                painter_->drawText(QRectF(columns_[c], y_, right - columns_[c], h),
                                   align | Qt::TextWordWrap, texts[c]);
            }
        }
        y_ += h;
    }

    void Footer() {
        if (!painter_) return;
        painter_->setFont(body_);
        // Starts 8 points below the lowest text line, on A4 at 784, and leaves y_ alone.
        painter_->drawText(QRectF(kMargin, height_ - kMargin - kFooter + 8, width_, kFooter),
                           Qt::AlignHCenter | Qt::AlignTop,
                           QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(pages_));
    }

    QPdfWriter& writer_;
    // Null while measuring; neither the writer nor the painter is owned.
    QPainter* painter_;
    int pages_;
    QFont body_, bold_, heading_, title_;
    double width_ = 0, bottom_ = 0, height_ = 0, y_ = 0;
    double columns_[4] = {};
    int page_ = 0;
};

}  // namespace

void EnsureGuiApplication() {
    if (QGuiApplication::instance()) return;
#ifndef Q_OS_WIN
    // No display needed. Windows has a desktop in every session, and its package
    // carries the windows platform only.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Qt keeps using argc and argv for as long as the application lives, so they are static like
    // the application itself.
    static int argc = 1;
    static char name[] = "veltrum-report";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

bool WriteTimesheetPdf(const Timesheet& sheet, const std::string& path, Paper paper,
                       std::string& error) {
    // Must come first, since fonts and their metrics need the application object.
    EnsureGuiApplication();
    // Written beside the target first, then put in its place: a failure leaves what
    // was there.
    const QString target = Q(path);
    const QString partial = target + QStringLiteral(".part");
    {
        QPdfWriter writer(partial);
        // At 72 dots per inch one device unit is one point, which lets the constants above serve
        // as coordinates directly.
        writer.setResolution(72);
        writer.setTitle(Q(sheet.Title + (sheet.Range.empty() ? "" : " " + sheet.Range)));
        writer.setCreator(QStringLiteral("Veltrum"));
        writer.setPageSize(QPageSize(paper == Paper::Letter ? QPageSize::Letter : QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        const int pages = Layout(writer, nullptr, 0).Run(sheet);
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = "Cannot create file " + path;
            QFile::remove(partial);
            return false;
        }
        Layout(writer, &painter, pages).Run(sheet);
        // Ends the drawing before the block closes; the writer is then destroyed, so the partial
        // file is no longer held open when it is renamed.
        painter.end();
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        error = "Cannot create file " + path;
        QFile::remove(partial);
        return false;
    }
    return true;
}

}  // namespace vel
