/*
 * Paints the report's totals as stacked bars with a legend and a time axis, and answers what the
 * pointer is over. The names and bars handed in are the shared state; no geometry is stored.
 * ComputeLayout derives the plot and scale from the bars, the font, the widget's size and the
 * legend's height, and painting, hovering and the rectangle queries all go through it, so they
 * agree. PerProject[p] of a bar belongs to the p-th project name, an order that colours, legend
 * entries and part rectangles follow too.
 */
#include "ui/report/ReportBarChart.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "core/DurationText.h"

namespace vel {

namespace {

// A round number at or above the highest bar: 1, 2, 5, 10, 20, ... (or a tenth of those).
double NiceTop(double value) {
    if (value <= 0) return 1;
    // The power of ten at or below the value: 7 gives 1 and a top of 10, 0.3 gives 0.1 and a top
    // of 0.5.
    const double magnitude = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        // The small tolerance keeps a value that rounding left a hair above a round number from
        // jumping to the next one.
        if (value <= step * magnitude * (1 + 1e-12)) return step * magnitude;
    }
    return 10 * magnitude;
}

// The axis counts in hours, or in minutes or seconds when the bars are short.
struct AxisUnit {
    // Multiplies hours into the axis unit and divides the unit back into hours.
    double PerHour;
    const char* Name;
};
// Picks the unit in which the highest bar is at least 1, down to seconds: 0.25 h is 15 min, so
// minutes. A chart without any time stays in hours.
AxisUnit UnitFor(double highestHours) {
    if (highestHours >= 1 || highestHours <= 0) return {1, "h"};
    if (highestHours * 60 >= 1) return {60, "min"};
    return {3600, "s"};
}

QString HoursText(double hours) {
    // DurationToStr takes its length in days, hence the division by 24.
    return QString::fromStdString(DurationToStr(hours / 24));
}

QString AxisText(double value, const AxisUnit& unit) {
    // Three significant digits without trailing zeros: 2.5 gives "2.5 h" and 5 gives "5 h".
    // ComputeLayout and paintEvent format their tick labels the same way, so the measured width
    // fits what is drawn.
    return QStringLiteral("%1 %2").arg(QString::number(value, 'g', 3),
                                       QString::fromLatin1(unit.Name));
}

}  // namespace

ReportBarChart::ReportBarChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportChart"));
    // paintEvent draws no background itself; Qt fills it with the Base colour before each paint.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

QColor ReportBarChart::ProjectColour(std::size_t i) {
    static const QColor kColours[] = {QColor(0x00, 0x72, 0xB2), QColor(0xE6, 0x9F, 0x00),
                                      QColor(0x00, 0x9E, 0x73), QColor(0xCC, 0x79, 0xA7),
                                      QColor(0x56, 0xB4, 0xE9), QColor(0xD5, 0x5E, 0x00),
                                      QColor(0xF0, 0xE4, 0x42), QColor(0x00, 0x00, 0x00)};
    return kColours[i % (sizeof kColours / sizeof kColours[0])];
}

Qt::BrushStyle ReportBarChart::ProjectStripes(std::size_t i) {
    static const Qt::BrushStyle kStripes[] = {
        Qt::NoBrush,    Qt::BDiagPattern,     Qt::FDiagPattern, Qt::HorPattern,
        Qt::VerPattern, Qt::DiagCrossPattern, Qt::CrossPattern, Qt::Dense5Pattern};
    // Has to equal the number of colours in ProjectColour, or a colour and pattern pair would
    // repeat early. Project 19 takes colour 3 and pattern 2; project 64 looks like project 0
    // again.
    constexpr std::size_t kColours = 8, kCount = sizeof kStripes / sizeof kStripes[0];
    return kStripes[(i / kColours) % kCount];
}

void ReportBarChart::PaintProject(QPainter& painter, const QRect& rect, std::size_t i) {
    const QColor colour = ProjectColour(i);
    painter.fillRect(rect, colour);
    const Qt::BrushStyle stripes = ProjectStripes(i);
    if (stripes == Qt::NoBrush) return;
    // Dark stripes on the light colours, white ones on the dark, so they show on each.
    const QColor line = colour.lightnessF() > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
    // The pattern is anchored to the rectangle's corner so it looks the same wherever the bar
    // stands. The old origin is put back because the caller goes on using the painter.
    const QPointF origin = painter.brushOrigin();
    painter.setBrushOrigin(rect.topLeft());
    painter.fillRect(rect, QBrush(line, stripes));
    painter.setBrushOrigin(origin);
}

void ReportBarChart::SetProjects(QStringList names) {
    // The names also decide the legend's height and with it the plot's, so bars move when the
    // names change.
    projects_ = std::move(names);
    update();
}

void ReportBarChart::SetBars(std::vector<Bar> bars) {
    bars_ = std::move(bars);
    // What a screen reader says of the chart: every bar's value, then the largest.
    QString words;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        // The strict comparison names the earliest bar on a tie. With no bars the loop never runs,
        // so index 0 is not read.
        if (bars_[i].Hours > bars_[largest].Hours) largest = i;
        words += (i ? QStringLiteral("; ") : QString()) + bars_[i].Label + QStringLiteral(": ") +
                 HoursText(bars_[i].Hours);
    }
    if (bars_.empty()) {
        words = QStringLiteral("No days in the range.");
    } else if (bars_[largest].Hours <= 0) {
        words += QStringLiteral(". No sessions in this range.");
    } else {
        words += QStringLiteral(". The largest is %1 with %2.")
                     .arg(bars_[largest].Label, HoursText(bars_[largest].Hours));
    }
    setAccessibleName(QStringLiteral("Totals per period"));
    setAccessibleDescription(words);
    update();
}

QString ReportBarChart::BarText(std::size_t index) const {
    if (index >= bars_.size()) return {};
    const Bar& bar = bars_[index];
    QString text = bar.Label + QStringLiteral(": ") + HoursText(bar.Hours);
    QStringList parts;
    const std::size_t named = static_cast<std::size_t>(projects_.size());
    // Stops at the shorter of the two lists, so hours without a name are left out of the text but
    // still count in the bar's total.
    for (std::size_t p = 0; p < bar.PerProject.size() && p < named; ++p) {
        if (bar.PerProject[p] > 0)
            parts << projects_[static_cast<int>(p)] + QLatin1Char(' ') +
                         HoursText(bar.PerProject[p]);
    }
    // With a single project the part would just repeat the total, so the brackets are dropped.
    if (named > 1 && !parts.isEmpty())
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

std::vector<double> ReportBarChart::Ticks() const {
    const Layout layout = ComputeLayout();
    std::vector<double> ticks;
    // The layout holds hours; multiplying by PerHour brings both back to the axis unit.
    const double top = layout.Top * layout.PerHour, step = layout.Step * layout.PerHour;
    // Each tick is a multiple of the step, not a running sum, so errors do not add up, and the
    // tolerance keeps the top tick when rounding puts it just above the top.
    for (int k = 0; k * step <= top * (1 + 1e-9); ++k) ticks.push_back(k * step);
    return ticks;
}

QString ReportBarChart::HoverText(const QPoint& at) const {
    const Layout layout = ComputeLayout();
    if (bars_.empty() || layout.Plot.width() <= 0) return {};
    const double slot = static_cast<double>(layout.Plot.width()) / bars_.size();
    // Only x picks the bar, so the empty space above a short bar answers too. Rounding down
    // matters left of the plot: one pixel outside gives -1 and no text, where a plain cast would
    // give bar 0.
    const int i = static_cast<int>(std::floor((at.x() - layout.Plot.left()) / slot));
    if (i < 0 || i >= static_cast<int>(bars_.size())) return {};
    const std::size_t index = static_cast<std::size_t>(i);
    const Bar& bar = bars_[index];
    // A tip lists a few parts; a bar of many names the one pointed at.
    constexpr std::size_t kListed = 8;
    // Counts the projects that have time in this bar, not the length of its list.
    const std::size_t parts = static_cast<std::size_t>(std::count_if(
        bar.PerProject.begin(), bar.PerProject.end(), [](double h) { return h > 0; }));
    if (parts <= kListed || projects_.size() < 2) return BarText(index);
    QString text =
        QStringLiteral("%1: %2, %3 projects").arg(bar.Label, HoursText(bar.Hours)).arg(parts);
    const std::vector<QRect> rects = PartRects(index);
    const std::size_t named = static_cast<std::size_t>(projects_.size());
    for (std::size_t p = 0; p < rects.size() && p < named; ++p) {
        // The height of the pointer matters here: above the stack no part contains it, and the tip
        // stays at the total and the count.
        if (rects[p].contains(at)) {
            text += QLatin1Char('\n') + projects_[static_cast<int>(p)] + QStringLiteral(": ") +
                    HoursText(bar.PerProject[p]);
        }
    }
    return text;
}

bool ReportBarChart::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    // The bar under the pointer tells its value.
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = HoverText(help->pos());
    if (!text.isEmpty()) {
        QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    QToolTip::hideText();
    // Ignoring the event lets Qt offer it to the parent widget, although true is returned.
    event->ignore();
    return true;
}

QSize ReportBarChart::sizeHint() const {
    return {520, 170};
}
QSize ReportBarChart::minimumSizeHint() const {
    // A legend's line, a plot three lines high and the labels: on a small screen the
    // table keeps the room the chart can spare.
    const int line = fontMetrics().height();
    // The terms mirror ComputeLayout's for a one-line legend. With a font 16 px high this is 20 +
    // 48 + 10 + 22 = 100, which leaves exactly three lines, 48 px, for the plot.
    return {200, (line + 4) + 3 * line + line / 2 + 2 + line + 6};
}

ReportBarChart::Layout ReportBarChart::ComputeLayout() const {
    Layout layout;
    const QFontMetrics fm = fontMetrics();
    double highest = 0;
    for (const Bar& b : bars_) highest = std::max(highest, b.Hours);
    const AxisUnit unit = UnitFor(highest);
    const int lineHeight = fm.height();
    // The legend, when there are projects to tell apart, above the plot.
    const int legend = ComputeLegend().Height;
    // Ticks at round steps, no closer than two lines apart.
    const int plotHeight = height() - legend - lineHeight / 2 - 2 - lineHeight - 6;
    // At least 1, so the loop below always finds a step, if need be the whole top. A plot of 160
    // px with 16 px lines allows 5.
    const int maxTicks = std::max(1, plotHeight / (2 * lineHeight));
    // The top a round number (1, 2, 5, ...), cut into as many equal round steps as fit.
    const double top = NiceTop(highest * unit.PerHour);
    double step = top;
    for (int n : {10, 5, 4, 2, 1}) {
        if (n <= maxTicks) {
            step = top / n;
            break;
        }
    }
    // Kept in hours so that bars compare with it directly. A highest bar of 0.25 h is 15 min, the
    // top becomes 20 min, and Top holds a third of an hour.
    layout.Top = top / unit.PerHour;
    layout.Step = step / unit.PerHour;
    layout.PerHour = unit.PerHour;
    layout.Unit = QString::fromLatin1(unit.Name);
    layout.TopText = AxisText(top, unit);
    // As wide as the widest tick's label ("2.5 h" beside "5 h").
    int axisWidth = fm.horizontalAdvance(layout.TopText) + 8;
    for (int k = 1; k * step <= top * (1 + 1e-9); ++k)
        axisWidth = std::max(axisWidth, fm.horizontalAdvance(QString::number(k * step, 'g', 3) +
                                                             QLatin1Char(' ') + layout.Unit) +
                                            8);
    layout.Plot =
        QRect(axisWidth, legend + lineHeight / 2 + 2, width() - axisWidth - 6, plotHeight);

    if (!bars_.empty()) {
        int widest = 0;
        for (const Bar& b : bars_) widest = std::max(widest, fm.horizontalAdvance(b.Label));
        const double slot = static_cast<double>(layout.Plot.width()) / bars_.size();
        // Every n-th label, so that labels never run into each other.
        layout.LabelEvery =
            std::max(1, static_cast<int>(std::ceil((widest + 8) / std::max(slot, 1.0))));
    }
    return layout;
}

QRect ReportBarChart::BarRect(std::size_t index) const {
    if (index >= bars_.size() || bars_[index].Hours <= 0) return {};
    const Layout layout = ComputeLayout();
    const double slot = static_cast<double>(layout.Plot.width()) / bars_.size();
    // A fifth of the slot is left free, but slots under 6 px have no gap to spare. A 20 px slot
    // gives a 16 px bar; a 200 px slot is capped at four font heights.
    const int gap = slot >= 6 ? std::max(1, static_cast<int>(slot / 5)) : 0;
    // A few bars in a wide chart stay bars, not walls.
    const int w = std::clamp(static_cast<int>(slot) - gap, 1, fontMetrics().height() * 4);
    const int left = layout.Plot.left() + static_cast<int>((index + 0.5) * slot) - w / 2;
    // The ratio is capped at 1 because NiceTop's tolerance can leave the highest bar a hair above
    // the top.
    const int h = static_cast<int>(
        std::lround(layout.Plot.height() * std::min(1.0, bars_[index].Hours / layout.Top)));
    // QRect's bottom is its last pixel row, hence the + 1. A total too small for the scale still
    // gets a height of one pixel.
    return QRect(left, layout.Plot.bottom() - h + 1, w, std::max(h, 1));
}

std::vector<QRect> ReportBarChart::PartRects(std::size_t index) const {
    const QRect bar = BarRect(index);
    // Also covers an index out of range, so bars_[index] may be read below.
    if (bar.isEmpty()) return {};
    const std::vector<double>& parts = bars_[index].PerProject;
    if (parts.size() < 2) return {bar};
    // Stacked bottom up, each project its share of the bar's height.
    std::vector<QRect> rects(parts.size());
    double below = 0;
    // Turns hours stacked so far into a y edge. Rounding the running sum, not each part, leaves no
    // gaps: three equal parts in a 10 px bar get 3, 4 and 3 px, where rounding each would give 9
    // in all. The parts are expected to add up to the bar's Hours.
    const auto at = [&](double hours) {
        return bar.bottom() + 1 -
               static_cast<int>(std::lround(bar.height() * hours / bars_[index].Hours));
    };
    for (std::size_t p = 0; p < parts.size(); ++p) {
        // The rectangle stays empty but keeps its place, so indexes still match the projects.
        if (parts[p] <= 0) continue;
        const int y0 = at(below);
        below += parts[p];
        const int y1 = at(below);
        rects[p] = QRect(bar.left(), y1, bar.width(), y0 - y1);
    }
    return rects;
}

QRect ReportBarChart::PartRect(std::size_t index, std::size_t project) const {
    const std::vector<QRect> rects = PartRects(index);
    return project < rects.size() ? rects[project] : QRect();
}

ReportBarChart::Legend ReportBarChart::ComputeLegend() const {
    Legend legend;
    const int n = static_cast<int>(projects_.size());
    if (n < 2) return legend;
    const QFontMetrics fm = fontMetrics();
    const int line = fm.height() + 2, box = std::max(10, fm.height() - 4);
    // Whole lines that fit a quarter of the widget's height, at least one: 170 px with 18 px lines
    // allows 2.
    const int maxLines = std::max(1, height() / 4 / line);
    const int left = 6, right = width() - 4;
    const auto more = [](int count) { return QStringLiteral("+%1 more").arg(count); };
    int x = left, row = 0;
    for (int p = 0; p < n; ++p) {
        const QString name = fm.elidedText(projects_[p], Qt::ElideRight, 160);
        const int need = box + 4 + fm.horizontalAdvance(name) + 12;
        // A name that is first on its line never wraps, since a new line would offer it no more
        // room.
        if (x > left && x + need > right && row + 1 < maxLines) {
            ++row;
            x = left;
        }
        // On the last line room stays for the count of the names left out.
        const bool lastLine = row + 1 >= maxLines;
        // Reserves room for the count that would follow if the next name did not fit; the last
        // name needs none.
        const int rest = lastLine && p + 1 < n ? fm.horizontalAdvance(more(n - p - 1)) + 4 : 0;
        const int y = 2 + row * line;
        if (lastLine && x + need + rest > right) {
            // Counts this name as well: with 10 names and the seventh not fitting, p is 6 and the
            // text is "+4 more".
            legend.MoreText = more(n - p);
            legend.More = QRect(x, y, std::max(0, width() - x), fm.height());
            break;
        }
        legend.Entries.push_back({QRect(x, y + (fm.height() - box) / 2, box, box),
                                  QRect(x + box + 4, y, need - box - 4, fm.height()), name});
        x += need;
    }
    legend.Height = (row + 1) * line + 2;
    return legend;
}

QRect ReportBarChart::LegendSwatch(std::size_t project) const {
    const Legend legend = ComputeLegend();
    // Names are dropped only from the end, so an entry's index is its project's index.
    return project < legend.Entries.size() ? legend.Entries[project].Swatch : QRect();
}

void ReportBarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Layout layout = ComputeLayout();
    const QFontMetrics fm = fontMetrics();
    const QPalette& pal = palette();

    // Axis with a line and a label at every round tick.
    for (double t : Ticks()) {
        const int y =
            layout.Plot.bottom() -
            static_cast<int>(std::lround(layout.Plot.height() * t / layout.PerHour / layout.Top));
        painter.setPen(pal.color(QPalette::Mid));
        // Zero needs no grid line, as the axis itself is drawn there afterwards.
        if (t > 0) painter.drawLine(layout.Plot.left(), y, layout.Plot.right(), y);
        painter.setPen(pal.color(QPalette::Text));
        const QString text = t == 0 ? QStringLiteral("0")
                                    : QString::number(t, 'g', 3) + QLatin1Char(' ') + layout.Unit;
        painter.drawText(QRect(0, y - fm.height() / 2, layout.Plot.left() - 4, fm.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter.setPen(pal.color(QPalette::Text));
    painter.drawLine(layout.Plot.bottomLeft(), layout.Plot.bottomRight());
    painter.drawLine(layout.Plot.bottomLeft(), layout.Plot.topLeft());

    // The legend: a swatch and each name, as many as fit.
    const Legend legend = ComputeLegend();
    for (std::size_t p = 0; p < legend.Entries.size(); ++p) {
        PaintProject(painter, legend.Entries[p].Swatch, p);
        painter.drawText(legend.Entries[p].Name, Qt::AlignLeft, legend.Entries[p].Text);
    }
    if (!legend.MoreText.isEmpty()) painter.drawText(legend.More, Qt::AlignLeft, legend.MoreText);

    if (bars_.empty()) {
        painter.drawText(layout.Plot, Qt::AlignCenter, QStringLiteral("No days in the range"));
        // Leaving here also keeps the slot width below from dividing by zero.
        return;
    }
    const double slot = static_cast<double>(layout.Plot.width()) / bars_.size();
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const std::vector<QRect> parts = PartRects(i);
        // A bar without a project breakdown takes the highlight colour, as it has no project to
        // colour it by.
        if (bars_[i].PerProject.empty() && !parts.empty()) {
            painter.fillRect(parts[0], pal.color(QPalette::Highlight));
        } else {
            for (std::size_t p = 0; p < parts.size(); ++p) {
                if (!parts[p].isEmpty()) PaintProject(painter, parts[p], p);
            }
        }

        // Skips just the label; the bar is already painted. LabelEvery is at least 1, so the
        // remainder is defined.
        if (static_cast<int>(i) % layout.LabelEvery != 0) continue;
        const int centre = layout.Plot.left() + static_cast<int>((i + 0.5) * slot);
        const int labelWidth = fm.horizontalAdvance(bars_[i].Label) + 4;
        // Kept inside the chart, so the last label is never cut at the edge.
        const int left = std::clamp(centre - labelWidth / 2, 0, std::max(0, width() - labelWidth));
        painter.drawText(QRect(left, layout.Plot.bottom() + 3, labelWidth, fm.height()),
                         Qt::AlignHCenter | Qt::AlignTop, bars_[i].Label);
    }
}

}  // namespace vel
