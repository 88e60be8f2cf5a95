#pragma once
// The report's totals per group as bars, painted with QPainter: no chart library to
// load, so opening the main window costs nothing for it.

#include <QString>
#include <QWidget>
#include <vector>

namespace vel {

class ReportBarChart final : public QWidget {
    Q_OBJECT

public:
    struct Bar {
        QString Label;
        double Hours = 0;
    };

    explicit ReportBarChart(QWidget* parent = nullptr);

    void SetBars(std::vector<Bar> bars);
    const std::vector<Bar>& Bars() const { return bars_; }

    // The rectangle a bar is painted in, in widget pixels; empty for a bar of no time.
    QRect BarRect(std::size_t index) const;

    // The label at the top of the axis: "5 h", "20 min", "5 s".
    QString TopLabel() const { return ComputeLayout().TopText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        QRect Plot;       // where the bars stand
        double Top = 1;   // hours at the plot's top edge
        QString TopText;  // and its label
        int LabelEvery = 1;
    };
    Layout ComputeLayout() const;

    std::vector<Bar> bars_;
};

}  // namespace vel
