#pragma once
// The report's totals per group as bars, painted with QPainter: no chart library to
// load, so opening the main window costs nothing for it.

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QPainter;

namespace vel {

class ReportBarChart final : public QWidget {
    Q_OBJECT

public:
    struct Bar {
        QString Label;
        double Hours = 0;
        // Hours per project, in the order of SetProjects' names: the bar's stacked
        // parts, bottom up. Empty: one part of the whole.
        std::vector<double> PerProject = {};
    };

    // The colour of project i: a palette told apart with the common colour-vision
    // deficiencies (Okabe and Ito's eight), taken in turn.
    static QColor ProjectColour(std::size_t i);
    // The stripes over that colour: none for the first eight projects, then a
    // pattern of its own for each further eight, so 64 projects differ.
    static Qt::BrushStyle ProjectStripes(std::size_t i);
    // Fills the rectangle as project i is painted in bars and legend, the stripes
    // starting at its top left corner.
    static void PaintProject(QPainter& painter, const QRect& rect, std::size_t i);

    explicit ReportBarChart(QWidget* parent = nullptr);

    // The projects the bars are stacked by, shown in the legend.
    void SetProjects(QStringList names);
    // Sets the bars, and the chart's accessible description: each bar's value and
    // the largest, in words.
    void SetBars(std::vector<Bar> bars);
    // "12-22: 3h 0m 0s (Alpha 2h 0m 0s, Beta 1h 0m 0s)": what hovering bar index shows.
    QString BarText(std::size_t index) const;
    // What hovering at the point shows: BarText of the bar below it, or, for a bar of
    // more parts than a tip can list, its total and the project of the part pointed
    // at; empty off the bars.
    QString HoverText(const QPoint& at) const;
    // The axis' tick values in its unit, bottom up, 0 first: round steps of 1, 2 or 5.
    std::vector<double> Ticks() const;
    const std::vector<Bar>& Bars() const { return bars_; }

    // The rectangle a bar is painted in, in widget pixels; empty for a bar of no time.
    QRect BarRect(std::size_t index) const;
    // The part of bar index that project takes; empty when it has no time there.
    QRect PartRect(std::size_t index, std::size_t project) const;
    // The legend's swatch of project; empty when the legend has no room for it.
    QRect LegendSwatch(std::size_t project) const;

    // The label at the top of the axis: "5 h", "20 min", "5 s".
    QString TopLabel() const { return ComputeLayout().TopText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct LegendEntry {
        QRect Swatch, Name;
        QString Text;  // elided
    };
    // Swatches and names in as many lines as a quarter of the height holds; the
    // names left out are counted at the end.
    struct Legend {
        std::vector<LegendEntry> Entries;
        QRect More;
        QString MoreText;
        int Height = 0;
    };
    Legend ComputeLegend() const;
    // Each project's part of the bar, bottom up.
    std::vector<QRect> PartRects(std::size_t index) const;

    struct Layout {
        QRect Plot;       // where the bars stand
        double Top = 1;   // hours at the plot's top edge
        QString TopText;  // and its label
        int LabelEvery = 1;
        double Step = 1;     // hours between ticks
        double PerHour = 1;  // the axis unit per hour
        QString Unit;
    };
    Layout ComputeLayout() const;

    std::vector<Bar> bars_;
    QStringList projects_;
};

}  // namespace vel
