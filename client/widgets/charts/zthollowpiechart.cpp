#include "zthollowpiechart.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"

#include <QGraphicsLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>

#include <cmath>

using namespace QtCharts;

const QColor ztHollowPieChart::kDefaultColour(66, 233, 125);

ztHollowPieChart::ztHollowPieChart(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pPieChart = new QChartView(this);
    grid->addWidget(m_pPieChart, 0, 0);
    m_widget = new QWidget(m_pPieChart);
    m_widget->setObjectName(QStringLiteral("m_widget"));
    m_widget->setGeometry(90, 100, 101, 52);
    auto* buttons = new QVBoxLayout(m_widget);
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_pBtnTotal = new QRadioButton(m_widget);
    m_pBtnTotal->setObjectName(QStringLiteral("m_pBtnTotal"));
    m_pBtnAverage = new QRadioButton(m_widget);
    m_pBtnAverage->setObjectName(QStringLiteral("m_pBtnAverage"));
    buttons->addWidget(m_pBtnTotal);
    buttons->addWidget(m_pBtnAverage);
    m_pLabTitle = new QLabel(m_pPieChart);
    m_pLabTitle->setObjectName(QStringLiteral("m_pLabTitle"));
    m_pLabTitle->setGeometry(0, 0, 200, 41);
    m_pLabTitle->setMinimumWidth(200);
    init();
}

void ztHollowPieChart::init()
{
    m_pPieChart->setObjectName(QStringLiteral("chart"));
    m_pPieChart->setRenderHint(QPainter::Antialiasing);
    m_pLabTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pLabTitle->setStyleSheet(QStringLiteral("font-size: 25px;"));
    m_pBtnTotal->setText(LoadStringFromID(1683));
    m_pBtnAverage->setText(LoadStringFromID(1684));
    m_pBtnTotal->setChecked(true);

    m_pChart = new QChart();
    m_pChart->legend()->setVisible(true);
    m_pChart->legend()->setAlignment(Qt::AlignRight);
    m_pChart->setAnimationOptions(QChart::AllAnimations);
    m_pChart->layout()->setContentsMargins(0, 0, 6, 0);
    m_pChart->setBackgroundRoundness(0);
    const ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    if (settings && settings->m_bDarkPalette)
        m_pChart->setBackgroundBrush(QBrush(QColor(119, 119, 119)));
    m_pPieChart->setChart(m_pChart);

    m_colours = {{66, 233, 125},  {13, 142, 154},  {209, 169, 83},  {228, 238, 118}, {88, 145, 231},  {82, 98, 168},
                 {102, 0, 102},   {0, 0, 102},     {0, 51, 102},    {255, 0, 0},     {133, 123, 255}, {204, 153, 0},
                 {153, 51, 153},  {102, 104, 0},   {51, 102, 204},  {102, 153, 0},   {255, 153, 102}, {0, 204, 102},
                 {51, 0, 51},     {0, 153, 153},   {153, 255, 21},  {201, 103, 41},  {102, 102, 153}};

    connect(m_pChart, &QChart::plotAreaChanged, this, &ztHollowPieChart::setMovepos);
    connect(m_pBtnTotal, &QRadioButton::clicked, this, &ztHollowPieChart::onTotalClicked);
    connect(m_pBtnAverage, &QRadioButton::clicked, this, &ztHollowPieChart::onAverageClicked);
}

void ztHollowPieChart::setData(QMap<quint64, double> data, double total, bool store)
{
    if (data.isEmpty())
        return;
    // Average shown: the owner's averages are what is drawn, once (a pie of
    // many slices costs its legend and labels each time it is made).
    if (store && total > 0 && m_pBtnAverage->isChecked() && !m_pBtnTotal->isHidden()) {
        m_mapData = data;
        m_dTotal = total;
        emit getAverage(m_mapData, m_dTotal);
        return;
    }
    m_pChart->removeAllSeries();
    auto* series = new QPieSeries();
    series->setHoleSize(0.0);
    series->setPieSize(1.0);
    int i = 0;
    for (auto it = data.constBegin(); it != data.constEnd(); ++it, ++i) {
        const QString label =
            // A count past any integer type reads whole, written from the double.
            m_strPrefix + QStringLiteral("%1(%2)").arg(it.key() + 1).arg(QString::number(std::trunc(it.value()), 'f', 0));
        if (total != 0) {
            auto* slice = new QPieSlice(label, it.value() / total);
            slice->setBrush(QBrush(i < m_colours.size() ? m_colours.at(i) : kDefaultColour));
            series->append(slice);
        } else {
            auto* slice = new QPieSlice(label, 1.0);
            slice->setBrush(QBrush(kDefaultColour));
            series->append(slice);
        }
    }
    m_pChart->addSeries(series);
    if (store) {
        m_mapData = data;
        m_dTotal = total;
        // Without a total the stored figures are the averages: drawn already.
        if (m_pBtnAverage->isChecked() && !m_pBtnTotal->isHidden())
            onAverageClicked();
    }
}

void ztHollowPieChart::setTotalNum(QMap<quint64, double> data, double total)
{
    m_mapData = data;
    m_dTotal = total;
    if (m_pBtnAverage->isChecked())
        onAverageClicked();
}

void ztHollowPieChart::setTitle(const QString& title)
{
    m_pLabTitle->setText(title);
}

void ztHollowPieChart::hideTotal()
{
    m_pBtnTotal->hide();
    m_pBtnAverage->setChecked(true);
}

void ztHollowPieChart::clear()
{
    m_pChart->removeAllSeries();
    m_mapData.clear();
    m_dTotal = 0;
}

void ztHollowPieChart::setMovepos(const QRectF&)
{
    m_widget->move(width() - m_widget->width(), height() - m_widget->height());
    m_pLabTitle->move(m_pPieChart->x() + 5, m_pPieChart->y());
}

void ztHollowPieChart::onTotalClicked()
{
    setData(m_mapData, m_dTotal, false);
}

void ztHollowPieChart::onAverageClicked()
{
    if (m_pBtnTotal->isHidden())
        setData(m_mapData, m_dTotal, false);
    else
        emit getAverage(m_mapData, m_dTotal);
}
