/*
 * Draws one bar per entry on an axis that runs from zero to a round number. SetBars stores the
 * bars and asks for a repaint; paintEvent then takes the plot area, axis top and label spacing
 * from ComputeLayout and each bar's place from BarRect. No layout is cached: it is worked out anew
 * from the bars, the font and the widget's size, so a resize needs no extra step.
 */
#include "ui/report/ReportBarChart.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// A round number at or above the highest bar: 1, 2, 5, 10, 20, ... (or a tenth of those).
double NiceTop(double value) {
    // Zero has no logarithm, and a top of 1 keeps BarRect's division by it valid.
    if (value <= 0) return 1;
    // For 37 the magnitude is 10, and the first step that reaches it is 5, giving 50.
    const double magnitude = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        // The tolerance keeps a value that rounding has pushed just past a step on that step:
        // 5.0000000000001 gives 5, not 10.
        if (value <= step * magnitude * (1 + 1e-12)) return step * magnitude;
    }
    return 10 * magnitude;
}

// The axis counts in hours, or in minutes or seconds when the bars are short.
struct AxisUnit {
    double PerHour;
    const char* Name;
};
// 0.3 hours is 18 minutes, so minutes; 0.005 hours is 0.3 minutes, so seconds. No time at all
// stays in hours.
AxisUnit UnitFor(double highestHours) {
    if (highestHours >= 1 || highestHours <= 0) return {1, "h"};
    if (highestHours * 60 >= 1) return {60, "min"};
    return {3600, "s"};
}

QString AxisText(double value, const AxisUnit& unit) {
    return QStringLiteral("%1 %2").arg(QString::number(value, 'g', 3),
                                       QString::fromLatin1(unit.Name));
}

}  // namespace

ReportBarChart::ReportBarChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportChart"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void ReportBarChart::SetBars(std::vector<Bar> bars) {
    bars_ = std::move(bars);
    update();
}

QSize ReportBarChart::sizeHint() const {
    return {520, 170};
}
QSize ReportBarChart::minimumSizeHint() const {
    return {200, 110};
}

ReportBarChart::Layout ReportBarChart::ComputeLayout() const {
    Layout layout;
    const QFontMetrics fm = fontMetrics();
    double highest = 0;
    for (const Bar& b : bars_) highest = std::max(highest, b.Hours);
    const AxisUnit unit = UnitFor(highest);
    // Rounded in the unit shown, then turned back into hours: 0.3 h is 18 min, the top becomes 20
    // min and is kept as a third of an hour.
    layout.Top = NiceTop(highest * unit.PerHour) / unit.PerHour;
    layout.TopText = AxisText(layout.Top * unit.PerHour, unit);
    const int axisWidth = fm.horizontalAdvance(layout.TopText) + 8;
    const int lineHeight = fm.height();
    // Half a line stays free above for the top label, which is centred on the plot's edge, and a
    // full line below for the bar labels.
    layout.Plot = QRect(axisWidth, lineHeight / 2 + 2, width() - axisWidth - 6,
                        height() - lineHeight / 2 - 2 - lineHeight - 6);
    if (!bars_.empty()) {
        int widest = 0;
        for (const Bar& b : bars_) widest = std::max(widest, fm.horizontalAdvance(b.Label));
        // Labels 40 pixels wide in slots of 15 need 48 / 15 = 3.2 slots, so one in 4 is drawn.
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
    // A fifth of the slot separates the bars; slots under 6 pixels have no gap, so the bars keep
    // what width there is.
    const int gap = slot >= 6 ? std::max(1, static_cast<int>(slot / 5)) : 0;
    // A few bars in a wide chart stay bars, not walls.
    const int w = std::clamp(static_cast<int>(slot) - gap, 1, fontMetrics().height() * 4);
    const int left = layout.Plot.left() + static_cast<int>((index + 0.5) * slot) - w / 2;
    const int h = static_cast<int>(
        std::lround(layout.Plot.height() * std::min(1.0, bars_[index].Hours / layout.Top)));
    return QRect(left, layout.Plot.bottom() - h + 1, w, std::max(h, 1));
}

void ReportBarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Layout layout = ComputeLayout();
    const QFontMetrics fm = fontMetrics();
    const QPalette& pal = palette();

    // Axis with the top and half-way marks.
    painter.setPen(pal.color(QPalette::Mid));
    for (double f : {0.5, 1.0}) {
        const int y =
            layout.Plot.bottom() - static_cast<int>(std::lround(layout.Plot.height() * f));
        painter.drawLine(layout.Plot.left(), y, layout.Plot.right(), y);
    }
    painter.setPen(pal.color(QPalette::Text));
    painter.drawLine(layout.Plot.bottomLeft(), layout.Plot.bottomRight());
    painter.drawLine(layout.Plot.bottomLeft(), layout.Plot.topLeft());
    const QRect topText(0, layout.Plot.top() - fm.height() / 2, layout.Plot.left() - 4,
                        fm.height());
    painter.drawText(topText, Qt::AlignRight | Qt::AlignVCenter, layout.TopText);
    const QRect zeroText(0, layout.Plot.bottom() - fm.height() / 2, layout.Plot.left() - 4,
                         fm.height());
    painter.drawText(zeroText, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));

    // The axis is already drawn, so an empty chart still shows it; returning here also avoids
    // dividing by a count of zero.
    if (bars_.empty()) {
        painter.drawText(layout.Plot, Qt::AlignCenter, QStringLiteral("No days in the range"));
        return;
    }
    // Has to match the slot in BarRect, or the labels drift away from their bars.
    const double slot = static_cast<double>(layout.Plot.width()) / bars_.size();
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const QRect bar = BarRect(i);
        if (!bar.isEmpty()) painter.fillRect(bar, pal.color(QPalette::Highlight));
        // With LabelEvery at 3 the bars 0, 3 and 6 get a label; the bar itself is painted either
        // way.
        if (static_cast<int>(i) % layout.LabelEvery != 0) continue;
        const int centre = layout.Plot.left() + static_cast<int>((i + 0.5) * slot);
        const int labelWidth = fm.horizontalAdvance(bars_[i].Label) + 4;
        painter.drawText(
            QRect(centre - labelWidth / 2, layout.Plot.bottom() + 3, labelWidth, fm.height()),
            Qt::AlignHCenter | Qt::AlignTop, bars_[i].Label);
    }
}

}  // namespace vel
