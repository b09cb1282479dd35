/*
 * Runs a heat-map search for the channel checked in the device tree and shows the answer as a
 * scene with a grid or as a bar chart. SearchHeatMap posts the support request; readReply hands
 * its reply to analyzeSuport, which lets getheatMapInfo post the real query, and analyzeHeatMap
 * takes that answer. It fills either the viewer or m_counts and m_labels, which setHistogram draws
 * and exportTo writes. Channel and request device change together in onHeatMapChannel. Report kind
 * and date are stored when the query is built, so later changes to the controls do not relabel a
 * result.
 */
#include "ztdataanalysisheatmap.h"
#include "ztairequests.h"

#include "ztstatchart.h"
#include "ztjsonnumber.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztboundedpicture.h"
#include "ztclock.h"
#include "ztdatetimeedit.h"
#include "ztheatmapdelegate.h"
#include "ztheatmapviewer.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QStackedWidget>
#include <QTableView>
#include <QShowEvent>
#include <QVBoxLayout>

QT_CHARTS_USE_NAMESPACE

namespace {

// The scene picture is device input: its declared size is read first.
const zt::PictureBound kScenePictureBound{7680, 4320, 7680LL * 4320, 48LL * 1024 * 1024};

// Adds one labelled row to the grid and returns its combo box. The slots and the query go by
// currentIndex, so the order of the text ids in items carries meaning: reordering them changes
// what is asked of the device.
QComboBox* addCombo(QGridLayout* grid, int row, const char* name, const char* labelName, int label,
                    std::initializer_list<int> items, QWidget* parent)
{
    auto* text = new QLabel(LoadStringFromID(label), parent);
    text->setObjectName(QLatin1String(labelName));
    grid->addWidget(text, row, 0);
    auto* box = new ZTXPComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaximumWidth(180);
    int i = 0;
    for (int t : items)
        box->addItem(LoadStringFromID(t), i++);
    grid->addWidget(box, row, 1);
    return box;
}

} // namespace

// The two request indices handed to the base are the ones readReply tells apart. The slots are
// connected after the controls are filled, so building the page does not run them.
ztDataAnalysisHeatMap::ztDataAnalysisHeatMap(QWidget* parent) : ztStatisticsTab({ZtAiRequests::HeatMapStatisticsSet.index, ZtAiRequests::HeatMapStatisticsGet.index}, parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    QAction* filter = nullptr;
    m_pFilter = newFilter(QStringLiteral("m_FilterHeapEdit"), &filter);
    left->addWidget(m_pFilter);
    m_pTree = new ZtTreeView(this);
    m_pTree->setObjectName(QStringLiteral("m_pGrpTree"));
    m_pTree->setFocusPolicy(Qt::NoFocus);
    m_pTree->header()->hide();
    m_pTree->setDragEnabled(true);
    m_pTree->setItemDelegate(new ZTHeatMapDelegate(this));
    // The model comes from the service locator and may be null. The tab is still built then, but
    // its tree stays empty and no check can reach onHeatMapChannel.
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree) {
        attachTree(m_pTree, tree);
    }
    left->addWidget(m_pTree, 1);
    auto* grid = new QGridLayout;
    m_pReportKind = addCombo(grid, 0, "comboBox", "m_labType", 1499, {1487, 1488, 1489, 1490}, this);
    m_pMapKind = addCombo(grid, 1, "comboBox_2", "m_labMapType", 1498, {1491, 1492}, this);
    m_pDetection = addCombo(grid, 2, "comboBox_3", "m_labDetectionType", 1554, {146, 1431}, this);
    auto* dateLabel = new QLabel(LoadStringFromID(1500), this);
    dateLabel->setObjectName(QStringLiteral("m_labTime"));
    grid->addWidget(dateLabel, 3, 0);
    m_pDate = new ZtDateTimeEdit(this);
    m_pDate->setObjectName(QStringLiteral("dateTimeEdit"));
    m_pDate->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    m_pDate->setCalendarPopup(true);
    m_pDate->setMaximumWidth(180);
    m_pDate->setDate(ZtClock::now().date());
    grid->addWidget(m_pDate, 3, 1);
    // QRegExpValidator matches the whole text, so each alternative has to cover the full entry: 0
    // to 23 without a leading zero. "7" and "23" pass, while "07" and "24" cannot be typed.
    const QRegExp hour(QStringLiteral("^[0-9]|([1][0-9])|([2][0-3])$"));
    m_pStartLabel = new QLabel(LoadStringFromID(1029), this);
    m_pStartLabel->setObjectName(QStringLiteral("m_labStartTime"));
    m_pStartHour = new QLineEdit(QStringLiteral("0"), this);
    m_pStartHour->setObjectName(QStringLiteral("m_LineStartTime"));
    m_pStartHour->setValidator(new QRegExpValidator(hour, m_pStartHour));
    m_pEndLabel = new QLabel(LoadStringFromID(799), this);
    m_pEndLabel->setObjectName(QStringLiteral("m_labEndTime"));
    m_pEndHour = new QLineEdit(QStringLiteral("23"), this);
    m_pEndHour->setObjectName(QStringLiteral("m_LineEndTime"));
    m_pEndHour->setValidator(new QRegExpValidator(hour, m_pEndHour));
    grid->addWidget(m_pStartLabel, 4, 0);
    grid->addWidget(m_pStartHour, 4, 1);
    grid->addWidget(m_pEndLabel, 5, 0);
    grid->addWidget(m_pEndHour, 5, 1);
    left->addLayout(grid);
    m_pSearchBtn = new QPushButton(LoadStringFromID(781), this);
    m_pSearchBtn->setObjectName(QStringLiteral("m_SearchHeatMapBtn"));
    m_pSearchBtn->setMinimumHeight(25);
    m_pSearchBtn->setMaximumWidth(325);
    left->addWidget(m_pSearchBtn);
    layout->addLayout(left);

    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    auto* chartPage = new QWidget;
    chartPage->setObjectName(QStringLiteral("page"));
    auto* chartColumn = new QVBoxLayout(chartPage);
    auto* exportRow = new QHBoxLayout;
    exportRow->addStretch(1);
    m_pExportBtn = new QPushButton(LoadStringFromID(814), chartPage);
    m_pExportBtn->setObjectName(QStringLiteral("m_ExportBtn"));
    m_pExportBtn->setMinimumHeight(25);
    exportRow->addWidget(m_pExportBtn);
    chartColumn->addLayout(exportRow);
    m_pChart = ZtStatChart::make(LoadStringFromID(1501));
    ZtStatChart::countAxes(m_pChart, m_pAxisX, m_pAxisY);
    m_pChartView = ZtStatChart::view(m_pChart, chartPage, QStringLiteral("chart"));
    chartColumn->addWidget(m_pChartView, 1);
    m_pTable = new QTableView(chartPage);
    m_pTable->setObjectName(QStringLiteral("tableView"));
    chartColumn->addWidget(m_pTable);
    // The order of the two addWidget calls fixes the page numbers: the chart is page 0 and the
    // viewer page 1. curHeatTypeChange relies on these numbers.
    m_pStack->addWidget(chartPage);
    auto* viewerPage = new QWidget;
    viewerPage->setObjectName(QStringLiteral("page_2"));
    auto* viewerColumn = new QVBoxLayout(viewerPage);
    m_pViewer = new ztHeatMapViewer(viewerPage);
    m_pViewer->setObjectName(QStringLiteral("m_pheatMapWidget"));
    viewerColumn->addWidget(m_pViewer);
    m_pStack->addWidget(viewerPage);
    layout->addWidget(m_pStack, 1);
    // Matches the map kind box, which starts at item 0, the space map. No slot has run yet to pick
    // the page.
    m_pStack->setCurrentIndex(1);
    // The chart and its export button stay hidden until setHistogram has counts to show.
    m_pChartView->hide();
    m_pTable->hide();
    m_pExportBtn->hide();

    connect(filter, &QAction::triggered, this, &ztDataAnalysisHeatMap::onFilter);
    connect(m_pSearchBtn, &QPushButton::clicked, this, &ztDataAnalysisHeatMap::SearchHeatMap);
    connect(m_pExportBtn, &QPushButton::clicked, this, &ztDataAnalysisHeatMap::OnBtnExportClick);
    connect(m_pMapKind, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ztDataAnalysisHeatMap::curHeatTypeChange);
    connect(m_pReportKind, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ztDataAnalysisHeatMap::heatMapTimeChange);
    connect(m_pTree, &QTreeView::doubleClicked, this, &ztDataAnalysisHeatMap::onTreeViewDoubleClicked);
    if (tree)
        connect(tree, &ztTreeModel::updataHeatMap, this, &ztDataAnalysisHeatMap::onHeatMapChannel);
    // The report box reached item 0 before its signal was connected, so the hour rows are set by
    // hand once.
    heatMapTimeChange(0);
}

// The tree model is not owned by this tab, so the channel checked here is given back to it.
// m_pChannel is a QPointer and reads null if the channel was deleted first, in which case there is
// nothing to undo.
ztDataAnalysisHeatMap::~ztDataAnalysisHeatMap()
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree && m_pChannel)
        tree->updateHeatMapTree(m_pChannel);
}

void ztDataAnalysisHeatMap::showHours(bool shown)
{
    for (QWidget* w : {static_cast<QWidget*>(m_pStartLabel), static_cast<QWidget*>(m_pStartHour),
                       static_cast<QWidget*>(m_pEndLabel), static_cast<QWidget*>(m_pEndHour)})
        w->setVisible(shown);
}

// Narrows the tree to the filter text. FixedString takes the text literally, so a typed "." or "*"
// is no wildcard, and everything is expanded afterwards to bring matches inside collapsed branches
// into view.
void ztDataAnalysisHeatMap::onFilter()
{
    if (!m_pProxy)
        return;
    m_pProxy->setRegExp(QRegExp(m_pFilter->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxy->update();
    m_pTree->expandAll();
}

// Follows the check marks of the tree model and keeps m_pChannel and the request device in step.
// An uncheck clears both when it names the current channel; for another channel it leaves them as
// they are.
void ztDataAnalysisHeatMap::onHeatMapChannel(ztChannelData* channel, bool checked)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // At most one channel stays checked.
    if (tree && m_pChannel && m_pChannel != channel)
        tree->updateHeatMapTree(m_pChannel);
    // The view is repainted by hand so that its delegate draws the changed check marks.
    m_pTree->viewport()->update();
    if (!checked) {
        if (m_pChannel == channel) {
            m_pChannel = nullptr;
            setRequestDevice(nullptr);
        }
        return;
    }
    if (m_pChannel == channel)
        return;
    // Both are set together because the searches read the channel number from one and send to the
    // other; a mismatch would query the wrong device.
    m_pChannel = channel;
    setRequestDevice(channel ? channel->getDevice() : nullptr);
}

void ztDataAnalysisHeatMap::onTreeViewDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid() || !m_pProxy)
        return;
    // The view works on proxy indexes, whose internal pointer is not a tree node. Only the index
    // mapped to the source model may be cast to ztItemData.
    const QModelIndex source = m_pProxy->mapToSource(index);
    auto* node = static_cast<ztItemData*>(source.internalPointer());
    if (!node || node->getTreeItemType() == 3 || node->getTreeItemType() == 8)
        return;
    m_pTree->setExpanded(index, !m_pTree->isExpanded(index));
}

void ztDataAnalysisHeatMap::heatMapTimeChange(int kind)
{
    // The labels of the chart come from the period searched (see
    // analyzeHeatMap); here only the hour rows follow the kind.
    showHours(kind == 0);
}

// Item 0 is the space map on page 1; the other item is the time map on page 0, so the two
// numberings run opposite ways. On returning to the space map the hour rows come back only for the
// daily report.
void ztDataAnalysisHeatMap::curHeatTypeChange(int index)
{
    if (index != 0) {
        m_pStack->setCurrentIndex(0);
        showHours(false);
        return;
    }
    m_pStack->setCurrentIndex(1);
    if (m_pReportKind->currentIndex() == 0)
        showHours(true);
}

// First step of a search: it only asks what the device's channels support. The date, hours and
// kinds are read in getheatMapInfo once that reply arrives, so a control changed in between still
// counts.
void ztDataAnalysisHeatMap::SearchHeatMap()
{
    DeviceIteminfo* device = requestDevice();
    if (!m_pChannel || !device || !device->httpClient()) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    // Without an HTTP API nothing would answer and the waiting dialog would
    // hang for its whole watchdog.
    if (device->m_IsHttps == 2) {
        Msg().error(LoadStringFromID(1637));
        return;
    }
    // The last report goes as the new search starts: a search that fails
    // leaves nothing on screen that it did not find.
    m_pChartView->hide();
    m_pTable->hide();
    m_pExportBtn->hide();
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("page_type"), QStringLiteral("ChannelConfig")}}}};
    post(ZtAiRequests::HeatMapStatisticsGet, body, true);
}

void ztDataAnalysisHeatMap::readReply(int index, const QJsonObject& reply)
{
    if (index == ZtAiRequests::HeatMapStatisticsSet.index)
        analyzeHeatMap(reply);
    else if (index == ZtAiRequests::HeatMapStatisticsGet.index)
        analyzeSuport(reply);
}

// The index is ignored, as the cleanup is the same for both requests. analyzeSuport and
// analyzeHeatMap also call this themselves when a reply arrives but cannot be used.
void ztDataAnalysisHeatMap::replyFailed(int)
{
    // The space map of an earlier search would read as this search's.
    m_pChartView->hide();
    m_pTable->hide();
    m_pExportBtn->hide();
    m_counts.clear();
    m_pViewer->clear();
}

// Decides from the first reply whether the real query is sent. Each way out clears the old result
// before its message, and the texts differ: refused or malformed reply, no channel any more, or a
// channel without heat maps.
void ztDataAnalysisHeatMap::analyzeSuport(const QJsonObject& reply)
{
    if (statisticsReplyRefused(reply, false)) {
        replyFailed(2);
        Msg().error(LoadStringFromID(kStatisticsRefusedText));
        return;
    }
    DeviceIteminfo* device = requestDevice();
    // Checked again because the user may have unchecked the channel, or the device may have gone,
    // while the request was under way.
    if (!m_pChannel || !device) {
        replyFailed(2);
        Msg().warning(LoadStringFromID(626));
        return;
    }
    // A "success" that lists no channels says nothing of this one's support.
    const QJsonValue listed = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info"));
    if (!listed.isObject()) {
        replyFailed(2);
        Msg().error(LoadStringFromID(kStatisticsRefusedText));
        return;
    }
    const QJsonObject channels = listed.toObject();
    const QString key = device->getBoardChName(int(m_pChannel->m_chNo));
    // Any value other than null counts as support, even 0. A channel missing from the list yields
    // an undefined value and is reported as unsupported.
    const QJsonValue type = channels.value(key).toObject().value(QStringLiteral("heat_map_type"));
    if (!channels.contains(key) || type.isUndefined() || type.isNull()) {
        replyFailed(2);
        Msg().error(LoadStringFromID(1591));
        return;
    }
    getheatMapInfo();
}

// Second step of a search: checks the device once more, stores the period asked for and posts the
// query built from the controls.
void ztDataAnalysisHeatMap::getheatMapInfo()
{
    if (!m_pChannel) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    m_pChartView->hide();
    m_pTable->hide();
    m_pExportBtn->hide();
    DeviceIteminfo* device = requestDevice();
    if (device) {
        if (device->m_IsHttps == 2) {
            Msg().error(LoadStringFromID(1637));
            return;
        }
        if (!device->m_SupportHeatMap) {
            Msg().error(LoadStringFromID(1591));
            return;
        }
    }
    static const char* reports[] = {"Daily report", "Weekly report", "Monthly report", "Annual report"};
    // The index picks from reports, whose order must match the items of the report box. qBound
    // keeps it within 0 to 3, so an empty selection (-1) becomes the daily report.
    m_reportKind = qBound(0, m_pReportKind->currentIndex(), 3);
    m_reportDate = m_pDate->date();
    // heat_map_type is the reverse of the box position: item 0 (space) is sent as 1 and item 1
    // (time) as 0. The hours are sent for every report kind, even while their rows are hidden.
    const QJsonObject query{
        {QStringLiteral("date"), m_reportDate.toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("start_hour"), m_pStartHour->text().toInt()},
        {QStringLiteral("end_hour"), m_pEndHour->text().toInt()},
        {QStringLiteral("report_type"), QLatin1String(reports[m_reportKind])},
        {QStringLiteral("detection_type"), m_pDetection->currentIndex() == 1 ? QStringLiteral("Face") : QStringLiteral("Motion")},
        {QStringLiteral("heat_map_type"), m_pMapKind->currentIndex() == 0 ? 1 : 0}};
    // m_chNo counts from 0 and the key from 1, so channel number 0 is asked for as "CH1".
    const QJsonObject info{{QStringLiteral("CH%1").arg(m_pChannel->m_chNo + 1), query}};
    const QJsonObject body{{QStringLiteral("data"), QJsonObject{{QStringLiteral("channel_info"), info}}}};
    post(ZtAiRequests::HeatMapStatisticsSet, body, false);
}

// The reply itself, through read.space, decides between viewer and chart, not the current state of
// the map kind box.
void ztDataAnalysisHeatMap::analyzeHeatMap(const QJsonObject& reply)
{
    const HeatMapReply read = readHeatMapStatistics(reply, m_pChannel ? int(m_pChannel->m_chNo) : 0);
    if (read.refused) {
        emit stopWaitsig();
        replyFailed(1);
        Msg().error(LoadStringFromID(kStatisticsRefusedText));
        return;
    }
    if (read.space) {
        QImage scene;
        if (zt::decodeBoundedPicture(read.background, zt::PictureJpeg | zt::PicturePng | zt::PictureBmp, kScenePictureBound,
                                     &scene))
            m_pViewer->setBackgroundImage(QPixmap::fromImage(scene));
        m_pViewer->setHeatMapSize(read.width, read.height);
        m_pViewer->setHeatMapData(read.grid);
    } else {
        m_counts = read.counts;
        // Labels of the period searched, not of what the controls show now.
        m_labels.clear();
        QDateTime begin, end;
        // The annual report is 3 in this tab but 4 for getTime; the other kinds pass unchanged.
        // getTime fills m_labels, while begin and end are not used further.
        getTime(m_reportKind == 3 ? 4 : m_reportKind, QDateTime(m_reportDate, QTime(0, 0)), begin, end, m_labels);
        setHistogram();
    }
    emit stopWaitsig();
}

// Rebuilds the chart from m_counts and m_labels, so both must be set beforehand. The series is
// made anew each time, while the two axis objects are kept and reused.
void ztDataAnalysisHeatMap::setHistogram()
{
    auto* set = new QBarSet(QString());
    set->setColor(QColor(0, 155, 255));
    set->setLabelColor(Qt::black);
    qint64 most = 0;
    for (qint64 c : m_counts) {
        *set << c;
        most = qMax(most, c);
    }
    qint64 axisMax = 0;
    int ticks = 0;
    // Derives the axis top and tick count from the largest bar; with no counts at all that is 0.
    computeOrdinate(most, axisMax, ticks);
    m_pAxisY->setScale(qreal(axisMax), ticks);
    m_pChartView->show();
    m_pExportBtn->show();
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsVisible(true);
    // removeAllSeries deletes the old series, whereas removeAxis only hands the axis back to the
    // caller, which is why the same axes can be added again below. The contains checks avoid
    // removing an axis the chart does not hold.
    m_pChart->removeAllSeries();
    if (m_pChart->axes().contains(m_pAxisX))
        m_pChart->removeAxis(m_pAxisX);
    if (m_pChart->axes().contains(m_pAxisY))
        m_pChart->removeAxis(m_pAxisY);
    m_pAxisX->setBuckets(m_labels);
    // The series and both axes have to belong to the chart before attachAxis can link them.
    m_pChart->addSeries(series);
    m_pChart->addAxis(m_pAxisX, Qt::AlignBottom);
    m_pChart->addAxis(m_pAxisY, Qt::AlignLeft);
    series->attachAxis(m_pAxisX);
    series->attachAxis(m_pAxisY);
}

// Gives the full date or hour of period k (from 0) for the export, based on the stored report kind
// and date. For hours beyond the day's list, value() returns an empty text.
QString ztDataAnalysisHeatMap::periodText(int k) const
{
    switch (m_reportKind) {
    case 0:
        // The day's own hours: 23 or 25 of them where the clocks change.
        return statisticsHourLabels(statisticsDayHours(m_reportDate), QStringLiteral("yyyy-MM-dd H:00-H:59")).value(k);
    case 1:
        // dayOfWeek runs from 1 (Monday) to 7, so the sum starts the week on Monday. For a
        // Wednesday (3), k = 0 gives -2 days, the Monday, and k = 6 gives +4, the Sunday.
        return m_reportDate.addDays(1 - m_reportDate.dayOfWeek() + k).toString(QStringLiteral("yyyy-MM-dd"));
    case 2:
        return QStringLiteral("%1-%2-%3")
            .arg(m_reportDate.year())
            .arg(m_reportDate.month(), 2, 10, QLatin1Char('0'))
            .arg(k + 1, 2, 10, QLatin1Char('0'));
    default:
        return QStringLiteral("%1-%2").arg(m_reportDate.year()).arg(k + 1, 2, 10, QLatin1Char('0'));
    }
}

// Writes one row per label, not per count. Row 1 holds the headings, so period k = 0 goes to row 2
// with the number 1.
bool ztDataAnalysisHeatMap::exportTo(const QString& chosen)
{
    const QString path = ZtXlsxDocument::exportPath(chosen);
    ZtXlsxDocument doc;
    doc.write(1, 1, QStringLiteral("NO"));
    doc.write(1, 2, QStringLiteral("Time"));
    doc.write(1, 3, QStringLiteral("Count"));
    for (int k = 0; k < m_labels.size(); ++k) {
        doc.writeNumber(k + 2, 1, k + 1);
        doc.write(k + 2, 2, periodText(k));
        // A period the device sent no count for stays empty.
        if (k < m_counts.size())
            doc.writeNumber(k + 2, 3, double(m_counts.at(k)));
    }
    return saveWorkbook(doc, path);
}

void ztDataAnalysisHeatMap::OnBtnExportClick()
{
    // An empty name means no file was chosen, and nothing is written.
    const QString chosen = chooseExportFile();
    if (!chosen.isEmpty())
        exportTo(chosen);
}
