// The look every statistics chart shares: animated, without a legend, on
// the light panel background (or a grey the caller gives), in an
// antialiased view; and the axes of a chart of whole counts (categories
// below in black, the count from 0 left).
#pragma once

#include <QColor>
#include <QString>

class QWidget;
namespace QtCharts {
class QBarCategoryAxis;
class QChart;
class QChartView;
class QValueAxis;
} // namespace QtCharts

namespace ZtStatChart {

const QColor kBackground(245, 246, 247);

QtCharts::QChart* make(const QString& title = QString(), const QColor& background = kBackground);
// A view of `chart` (null: one set later) named `objectName`.
QtCharts::QChartView* view(QtCharts::QChart* chart, QWidget* parent, const QString& objectName = QString());
// The chart owns both; they are added to it when its series are.
void countAxes(QtCharts::QChart* chart, QtCharts::QBarCategoryAxis*& x, QtCharts::QValueAxis*& y);

} // namespace ZtStatChart
