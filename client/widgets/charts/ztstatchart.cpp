#include "ztstatchart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {

// Room Qt's horizontal axis keeps beside a label (its padding on both
// sides and the tick), measured against where it starts to elide.
constexpr qreal kLabelRoom = 10;

} // namespace

ZtBucketAxis::ZtBucketAxis(QChart* chart) : QCategoryAxis(chart)
{
    setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    setLabelsColor(Qt::black);
    setGridLineVisible(false);
    setRange(0, 1);
    // Qt Charts reads an axis animation's label positions against the
    // labels of the moment: labels refitted while it runs crash it, so the
    // axes of such a chart move at once (the series still animate).
    if (chart) {
        chart->setAnimationOptions(chart->animationOptions() & ~QChart::GridAxisAnimations);
        QObject::connect(chart, &QChart::plotAreaChanged, this,
                         [this](const QRectF& area) { fitWidth(area.width()); });
    }
}

void ZtBucketAxis::setBuckets(const QStringList& labels)
{
    m_buckets = labels;
    const int n = int(labels.size());
    if (n == 0)
        setRange(0, 1);
    else
        setRange(-0.5, n - 0.5);
    setStartValue(-0.5);
    relabel(m_step);
    fitWidth(m_width);
}

void ZtBucketAxis::fitWidth(qreal plotWidth)
{
    if (plotWidth <= 0)
        return;
    m_width = plotWidth;
    const int n = int(m_buckets.size());
    if (n == 0)
        return;
    const QFontMetricsF metrics(labelsFont());
    qreal widest = 0;
    for (const QString& label : m_buckets)
        widest = qMax(widest, metrics.horizontalAdvance(label));
    const qreal slot = plotWidth / n;
    int step = 1;
    while (step < n && step * slot < widest + kLabelRoom)
        ++step;
    if (step != m_step)
        relabel(step);
}

void ZtBucketAxis::relabel(int step)
{
    m_step = step;
    for (const QString& label : categoriesLabels())
        remove(label);
    for (int k = 0; k < m_buckets.size(); k += step)
        append(m_buckets.at(k), k);
}

ZtCountAxis::ZtCountAxis(QChart* chart) : QValueAxis(chart)
{
    setLabelFormat(QStringLiteral("%d"));
    setTickAnchor(0);
    setScale(1, 2);
    if (chart) {
        chart->setAnimationOptions(chart->animationOptions() & ~QChart::GridAxisAnimations);
        QObject::connect(chart, &QChart::plotAreaChanged, this,
                         [this](const QRectF& area) { fitHeight(area.height()); });
    }
}

void ZtCountAxis::setScale(qreal top, int ticks)
{
    m_ticks = qMax(2, ticks);
    setRange(0, top);
    setTickCount(m_ticks);
    m_every = 0;
    fitHeight(m_height);
}

void ZtCountAxis::fitHeight(qreal plotHeight)
{
    if (plotHeight > 0)
        m_height = plotHeight;
    const int steps = m_ticks - 1;
    const qreal room = QFontMetricsF(labelsFont()).height() + kLabelRoom;
    int every = 1;
    if (m_height > 0)
        while (every < steps && every * m_height / steps < room)
            ++every;
    if (every == m_every)
        return;
    m_every = every;
    if (every == 1) {
        setTickType(QValueAxis::TicksFixed);
    } else {
        setTickInterval(max() / steps * every);
        setTickType(QValueAxis::TicksDynamic);
    }
}

namespace ZtStatChart {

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
    auto* v = chart ? new QChartView(chart, parent) : new QChartView(parent);
    if (!objectName.isEmpty())
        v->setObjectName(objectName);
    v->setRenderHint(QPainter::Antialiasing);
    return v;
}

void countAxes(QChart* chart, ZtBucketAxis*& x, ZtCountAxis*& y)
{
    x = new ZtBucketAxis(chart);
    y = new ZtCountAxis(chart);
}

} // namespace ZtStatChart
