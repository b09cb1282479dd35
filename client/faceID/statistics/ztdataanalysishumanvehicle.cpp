#include "ztdataanalysishumanvehicle.h"
#include "ztairequests.h"
#include "ztreplyresult.h"

#include "ztstatchart.h"
#include "ztjsonnumber.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztdatetimeedit.h"
#include "ztfacestatisticsdelegate.h"
#include "ztintelligentwidget.h"
#include "ztitemdelegate.h"
#include "ztstatisticsperiod.h"
#include "ztstatisticsreplies.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztxlsxdocument.h"
#include "ztxpcombobox.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QValueAxis>

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

QT_CHARTS_USE_NAMESPACE

ztDataAnalysisHumanVehicle::ztDataAnalysisHumanVehicle(QWidget* parent) : ztStatisticsTab({ZtAiRequests::ObjectStatisticsGet.index}, parent)
{
    setObjectName(QStringLiteral("ztDataAnalysisHumanVehicle"));
    auto* layout = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    QAction* filter = nullptr;
    m_pFilter = newFilter(QStringLiteral("m_FilterVehicleEdit"), &filter);
    grid->addWidget(m_pFilter, 0, 0, 1, 2);
    m_pTree = new ZtTreeView(this);
    m_pTree->setObjectName(QStringLiteral("m_pVehicleTree"));
    m_pTree->setFocusPolicy(Qt::NoFocus);
    m_pTree->header()->hide();
    m_pTree->setItemDelegate(new ZTFaceStatisticsDelegate(this));
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree) {
        attachTree(m_pTree, tree);
    }
    grid->addWidget(m_pTree, 1, 0, 1, 2);
    m_pKind = new ZTXPComboBox(this);
    m_pKind->setObjectName(QStringLiteral("comboBox_VehicleType"));
    m_pKind->setMinimumHeight(23);
    int data = 0;
    for (int text : {10322, 1001, 1002, 1483, 1484})
        m_pKind->addItem(LoadStringFromID(text), data++);
    grid->addWidget(m_pKind, 2, 0);
    m_pTypeBtn = new QPushButton(LoadStringFromID(110), this);
    m_pTypeBtn->setObjectName(QStringLiteral("m_btnVehicleIntelligent"));
    m_pTypeBtn->setMinimumHeight(23);
    grid->addWidget(m_pTypeBtn, 2, 1);
    m_pDate = new ZtDateTimeEdit(this);
    m_pDate->setObjectName(QStringLiteral("dateTimeEdit_Vehicle"));
    m_pDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_pDate->setCalendarPopup(true);
    m_pDate->setDate(ZtClock::now().date());
    grid->addWidget(m_pDate, 3, 0, 1, 2);
    m_pSearchBtn = new QPushButton(LoadStringFromID(781), this);
    m_pSearchBtn->setObjectName(QStringLiteral("m_BtnVehicleSearch"));
    m_pSearchBtn->setMinimumHeight(25);
    grid->addWidget(m_pSearchBtn, 4, 0, 1, 2);
    auto* left = new QWidget(this);
    left->setLayout(grid);
    left->setFixedWidth(255);
    layout->addWidget(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    auto* exportRow = new QHBoxLayout;
    exportRow->addStretch(1);
    m_pExportBtn = new QPushButton(LoadStringFromID(814), this);
    m_pExportBtn->setObjectName(QStringLiteral("m_ExportVehicle"));
    m_pExportBtn->setMinimumHeight(25);
    m_pExportBtn->hide();
    exportRow->addWidget(m_pExportBtn);
    right->addLayout(exportRow);

    m_pTypes = new ztIntelligentWidget(this);
    m_pChart = ZtStatChart::make(LoadStringFromID(1504));
    m_pChartView = ZtStatChart::view(m_pChart, this, QStringLiteral("chart"));
    m_pChartView->hide();
    right->addWidget(m_pChartView, 1);
    layout->addLayout(right, 1);
    ZtStatChart::countAxes(m_pChart, m_pAxisX, m_pAxisY);

    // All six types are picked at start; the select-all row is no type.
    QMap<QString, long long> all;
    const int texts[] = {1513, 1514, 1509, 1510, 1511, 1512};
    for (int code = 1; code <= 6; ++code)
        all.insert(LoadStringFromID(texts[code - 1]), code);
    m_pTypes->updateListItem(all);
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        m_types.insert(it.key(), it.value());

    connect(m_pSearchBtn, &QPushButton::clicked, this, &ztDataAnalysisHumanVehicle::VehicleSearchRes);
    connect(m_pTypeBtn, &QPushButton::clicked, this, &ztDataAnalysisHumanVehicle::OnFaceBtnIntelligent);
    connect(m_pTypes, &ztIntelligentWidget::clickedGroup, this, &ztDataAnalysisHumanVehicle::getIntelligentType);
    connect(m_pExportBtn, &QPushButton::clicked, this, &ztDataAnalysisHumanVehicle::OnExportVehicle);
    connect(filter, &QAction::triggered, this, &ztDataAnalysisHumanVehicle::onFilter);
    if (tree)
        connect(tree, &ztTreeModel::UpdataFaceStatistics, this, [this](DeviceIteminfo* device) {
            m_pSelectedDevice = device;
            m_pTree->viewport()->update();
        });
}

ztDataAnalysisHumanVehicle::~ztDataAnalysisHumanVehicle()
{
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->clearChkForFaceStatistics();
}

DeviceIteminfo* ztDataAnalysisHumanVehicle::selectedDevice() const
{
    return m_pSelectedDevice;
}

void ztDataAnalysisHumanVehicle::setCurDevice()
{
    setRequestDevice(nullptr);
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->clearChkForFaceStatistics();
}

void ztDataAnalysisHumanVehicle::onFilter()
{
    if (!m_pProxy)
        return;
    m_pProxy->setRegExp(QRegExp(m_pFilter->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxy->update();
    m_pTree->expandAll();
}

void ztDataAnalysisHumanVehicle::OnFaceBtnIntelligent()
{
    const QPoint corner = m_pTypeBtn->mapToGlobal(QPoint(m_pTypeBtn->width(), m_pTypeBtn->height()));
    m_pTypes->move(corner.x(), corner.y() - m_pTypes->height());
    m_pTypes->show();
}

void ztDataAnalysisHumanVehicle::getIntelligentType(QMap<QString, qint64> types)
{
    m_types = types;
}

void ztDataAnalysisHumanVehicle::VehicleSearchRes()
{
    DeviceIteminfo* device = m_pSelectedDevice;
    if (!device)
        return;
    if (device->m_IsHttps == 2) {
        Msg().error(LoadStringFromID(1637));
        return;
    }
    if (!device->m_SupportHumanVehicleSearch) {
        Msg().error(LoadStringFromID(1792));
        return;
    }
    setRequestDevice(device);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QList<ztChannelData*> checked = tree ? tree->faceStatisticsCheckLs() : QList<ztChannelData*>();
    if (checked.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        emit stopWaitsig();
        return;
    }
    m_pChartView->hide();
    m_pExportBtn->hide();
    m_kind = qBound(0, m_pKind->currentIndex(), 4);
    m_labels.clear();
    QDateTime begin, end;
    getTime(m_kind, QDateTime(m_pDate->date(), QTime(0, 0)), begin, end, m_labels);
    m_begin = begin;
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    QJsonArray points;
    for (int i = 0; i <= m_labels.size(); ++i) {
        const QDateTime at = m_kind == 0 ? begin.addSecs(3600LL * i) : m_kind <= 2 ? begin.addDays(i) : begin.addMonths(i);
        points.append(at.toString(format));
    }
    QJsonArray types;
    for (qint64 code : m_types)
        types.append(double(code));
    QJsonArray chn;
    for (ztChannelData* c : checked)
        if (c->getDevice() == device)
            chn.append(double(c->m_chNo));
    const QJsonObject data{{QStringLiteral("Engine"), 1},
                           {QStringLiteral("TimePoints"), points},
                           {QStringLiteral("Type"), types},
                           {QStringLiteral("Chn"), chn}};
    m_deviceName = device->m_Name;
    post(ZtAiRequests::ObjectStatisticsGet, QJsonObject{{QStringLiteral("data"), data}}, true);
}

void ztDataAnalysisHumanVehicle::readReply(int index, const QJsonObject& reply)
{
    if (index == ZtAiRequests::ObjectStatisticsGet.index)
        analyzeHumanAndVehicleinfo(reply);
}

void ztDataAnalysisHumanVehicle::analyzeHumanAndVehicleinfo(const QJsonObject& reply)
{
    const StatisticsCounts read = readObjectStatistics(reply);
    if (!read.ok) {
        emit stopWaitsig();
        Msg().error(LoadStringFromID(1521));
        return;
    }
    m_counts = read.counts;
    auto* set = new QBarSet(QString());
    set->setColor(QColor(0, 155, 255));
    set->setLabelColor(Qt::black);
    qint64 most = 0;
    for (qint64 c : m_counts) {
        *set << qreal(c);
        most = qMax(most, c);
    }
    if (most == 0) {
        delete set;
        emit stopWaitsig();
        Msg().info(LoadStringFromID(1520));
        return;
    }
    m_pChartView->show();
    m_pExportBtn->show();
    qint64 axisMax = 0;
    int ticks = 0;
    computeOrdinate(most, axisMax, ticks);
    m_pAxisY->setScale(qreal(axisMax), ticks);
    auto* series = new QBarSeries;
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsVisible(true);
    series->append(set);
    m_pChart->removeAllSeries();
    if (m_pChart->axes().contains(m_pAxisX))
        m_pChart->removeAxis(m_pAxisX);
    if (m_pChart->axes().contains(m_pAxisY))
        m_pChart->removeAxis(m_pAxisY);
    m_pAxisX->setBuckets(m_labels);
    m_pChart->addSeries(series);
    m_pChart->addAxis(m_pAxisX, Qt::AlignBottom);
    m_pChart->addAxis(m_pAxisY, Qt::AlignLeft);
    series->attachAxis(m_pAxisX);
    series->attachAxis(m_pAxisY);
    emit stopWaitsig();
}

bool ztDataAnalysisHumanVehicle::exportTo(const QString& chosen)
{
    const QString path = ZtXlsxDocument::exportPath(chosen);
    ZtXlsxDocument doc;
    doc.write(1, 1, QStringLiteral("Start Time"));
    doc.write(1, 2, QStringLiteral("End Time"));
    doc.write(1, 3, QStringList(m_types.keys()).join(QLatin1Char('&')));
    doc.write(1, 4, QStringLiteral("Device Name"));
    for (int i = 0; i < m_counts.size(); ++i) {
        const QPair<QDateTime, QDateTime> bounds = statisticsSlotBounds(m_kind, m_begin, i);
        doc.writeDateTime(i + 2, 1, bounds.first);
        doc.writeDateTime(i + 2, 2, bounds.second);
        doc.writeNumber(i + 2, 3, double(m_counts.at(i)));
        doc.write(i + 2, 4, m_deviceName);
    }
    return saveWorkbook(doc, path);
}

void ztDataAnalysisHumanVehicle::OnExportVehicle()
{
    if (!requestDevice())
        return;
    const QString chosen = chooseExportFile();
    if (!chosen.isEmpty())
        exportTo(chosen);
}
