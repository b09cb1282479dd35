// A pie of one statistic split by channel or group, with its title in the
// upper left corner and Total / Average in the lower right: totals are the
// owner's data, averages the owner computes when asked.
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QWidget>

class QLabel;
class QRadioButton;

namespace QtCharts {
class QChart;
class QChartView;
} // namespace QtCharts

class ztHollowPieChart : public QWidget
{
    Q_OBJECT
public:
    explicit ztHollowPieChart(QWidget* parent);

    void init();
    void setData(QMap<quint64, double> data, double total, bool store);
    void setTotalNum(QMap<quint64, double> data, double total);
    void setTitle(const QString& title);
    void hideTotal();
    // No slice and nothing stored: a search that found nothing.
    void clear();

    // Put before every slice label (the owner's caption of its entries).
    QString m_strPrefix;

    QtCharts::QChart* chart() const { return m_pChart; }
    const QMap<quint64, double>& storedData() const { return m_mapData; }
    double storedTotal() const { return m_dTotal; }
    static const QColor kDefaultColour;

    QtCharts::QChartView* m_pPieChart = nullptr;
    QWidget* m_widget = nullptr;
    QRadioButton* m_pBtnTotal = nullptr;
    QRadioButton* m_pBtnAverage = nullptr;
    QLabel* m_pLabTitle = nullptr;

signals:
    void getAverage(QMap<quint64, double> data, double total);

public slots:
    void setMovepos(const QRectF& plotArea);
    void onTotalClicked();
    void onAverageClicked();

private:
    double m_dTotal = 0;
    QtCharts::QChart* m_pChart = nullptr;
    QList<QColor> m_colours;
    QMap<quint64, double> m_mapData;
};
