// The look every statistics chart shares: animated, without a legend, on
// the light panel background (or a grey the caller gives), in an
// antialiased view; and the axes of a chart of whole counts (categories
// below in black, the count from 0 left).
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QValueAxis>

class QWidget;
namespace QtCharts {
class QChart;
class QChartView;
} // namespace QtCharts

// The time axis of a chart of buckets: bucket k at x = k, labelled below
// it. Where every label would not fit its bucket (Qt then shows each as
// "..."), only every n-th bucket is labelled, n the least that fits the
// plot's width; the chart it follows refits it as its plot area changes
// (its axes no longer animate).
class ZtBucketAxis : public QtCharts::QCategoryAxis
{
public:
    explicit ZtBucketAxis(QtCharts::QChart* chart);

    void setBuckets(const QStringList& labels);
    const QStringList& buckets() const { return m_buckets; }
    int bucketCount() const { return m_buckets.size(); }
    // Every n-th bucket is labelled (1: all).
    int labelStep() const { return m_step; }
    void fitWidth(qreal plotWidth);

private:
    void relabel(int step);

    QStringList m_buckets;
    qreal m_width = 0;
    int m_step = 1;
};

// The count axis of such a chart: whole numbers from 0 to the scale's
// top in its steps; where the plot is too low for a label at every step
// (Qt shows each as "..."), a label every n-th step, on the same values.
class ZtCountAxis : public QtCharts::QValueAxis
{
public:
    explicit ZtCountAxis(QtCharts::QChart* chart);

    // 0 to top in ticks - 1 equal steps.
    void setScale(qreal top, int ticks);
    // Steps per label (1: every tick).
    int labelEvery() const { return m_every; }
    void fitHeight(qreal plotHeight);

private:
    qreal m_height = 0;
    int m_ticks = 2;
    int m_every = 1;
};

namespace ZtStatChart {

const QColor kBackground(245, 246, 247);

QtCharts::QChart* make(const QString& title = QString(), const QColor& background = kBackground);
// A view of `chart` (null: one set later) named `objectName`.
QtCharts::QChartView* view(QtCharts::QChart* chart, QWidget* parent, const QString& objectName = QString());
// The chart owns both; they are added to it when its series are.
void countAxes(QtCharts::QChart* chart, ZtBucketAxis*& x, ZtCountAxis*& y);

} // namespace ZtStatChart
