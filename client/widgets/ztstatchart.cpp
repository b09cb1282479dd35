/*
 * Builds the common parts of a chart for the caller to fill: make() gives the chart, countAxes()
 * its two axes, and view() the widget that shows it.
 */
#include "ztstatchart.h"

#include <QPainter>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

namespace ZtStatChart {

using namespace QtCharts;

QChart* make(const QString& title, const QColor& background)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setAnimationOptions(QChart::AllAnimations);
    chart->legend()->hide();
    chart->setBackgroundBrush(background);
    return chart;
}

QChartView* view(QChart* chart, QWidget* parent, const QString& objectName)
{
    // A view takes ownership of the chart it is given; without one it starts with an empty chart
    // of its own.
    auto* v = chart ? new QChartView(chart, parent) : new QChartView(parent);
    if (!objectName.isEmpty())
        v->setObjectName(objectName);
    v->setRenderHint(QPainter::Antialiasing);
    return v;
}

void countAxes(QChart* chart, QBarCategoryAxis*& x, QValueAxis*& y)
{
    x = new QBarCategoryAxis(chart);
    x->setLabelsColor(Qt::black);
    y = new QValueAxis(chart);
    // Only the lower end is fixed here; the upper end is left to the caller or the series.
    y->setMin(0);
    y->setLabelFormat(QStringLiteral("%d"));
}

} // namespace ZtStatChart
