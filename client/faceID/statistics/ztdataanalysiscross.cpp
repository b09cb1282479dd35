/*
 * Builds a statistics page from a channel tree, search controls, a chart and a table, and runs a
 * two-step query for the one channel ticked in the tree. onSreachClicked posts the support
 * question; readReply hands its answer to analyzeSuport, which goes on to getCCInfo, and the
 * second answer reaches analyzeCross. That fills m_counts and m_labels, from which setHistogram
 * redraws table and chart and exportTo writes the workbook. getCCInfo copies report kind,
 * direction, date and channel key out of the controls before it posts, and the later steps read
 * these copies.
 */
#include "ztdataanalysiscross.h"
#include "ztairequests.h"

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
#include "ztcrossdelegate.h"
#include "ztdatetimeedit.h"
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
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QShowEvent>
#include <QVBoxLayout>

QT_CHARTS_USE_NAMESPACE

namespace {

// Gives the entries the data values 0, 1, 2 and so on in list order, the same as their row. The
// callers below read currentIndex(), so reordering a list changes what a choice means.
QComboBox* addCombo(QGridLayout* grid, int row, const char* name, int label, std::initializer_list<int> items,
                    QWidget* parent)
{
    grid->addWidget(new QLabel(LoadStringFromID(label), parent), row, 0);
    auto* box = new ZTXPComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setMaximumWidth(180);
    int i = 0;
    for (int text : items)
        box->addItem(LoadStringFromID(text), i++);
    grid->addWidget(box, row, 1);
    return box;
}

} // namespace

// Hands the base class the indices of the two requests this page posts, the same two that
// readReply tells apart.
ztDataAnalysisCross::ztDataAnalysisCross(QWidget* parent) : ztStatisticsTab({ZtAiRequests::CrossStatisticsSet.index, ZtAiRequests::CrossStatisticsGet.index}, parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    QAction* filter = nullptr;
    m_pFilter = newFilter(QStringLiteral("m_FilterHeapEdit"), &filter);
    left->addWidget(m_pFilter);
    m_pGrpTree = new ZtTreeView(this);
    m_pGrpTree->setObjectName(QStringLiteral("m_pGrpTree"));
    m_pGrpTree->setFocusPolicy(Qt::NoFocus);
    m_pGrpTree->header()->hide();
    m_pGrpTree->setDragEnabled(true);
    m_pGrpTree->setItemDelegate(new ztCrossDelegate(this));
    // The page can be built without a group model; m_pProxy is therefore tested before use in the
    // filter and double-click handlers below.
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        attachTree(m_pGrpTree, tree);
        connect(tree, &ztTreeModel::updataCross, this, &ztDataAnalysisCross::onCrossChannel);
    }
    left->addWidget(m_pGrpTree, 1);
    auto* grid = new QGridLayout;
    m_pChartKind = addCombo(grid, 0, "comboBox_5", 1556, {1495, 1496}, this);
    // The row becomes m_reportKind: 0 day, 1 week, 2 month, 3 year. The arrays in getCCInfo and
    // settablemodel and the switch in periodText follow the same order.
    m_pReportKind = addCombo(grid, 1, "comboBox", 1499, {1487, 1488, 1489, 1490}, this);
    // The row picks Person, Motion or Vehicle from the detections array in getCCInfo.
    m_pDetection = addCombo(grid, 2, "comboBox_3", 1554, {1507, 146, 1007}, this);
    m_pCross = addCombo(grid, 3, "comboBox_4", 1555, {1493, 1494}, this);
    grid->addWidget(new QLabel(LoadStringFromID(1500), this), 4, 0);
    m_pDate = new ZtDateTimeEdit(this);
    m_pDate->setObjectName(QStringLiteral("dateTimeEdit"));
    m_pDate->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    m_pDate->setCalendarPopup(true);
    m_pDate->setMaximumWidth(180);
    m_pDate->setDate(ZtClock::now().date());
    grid->addWidget(m_pDate, 4, 1);
    left->addLayout(grid);
    m_pSearchBtn = new QPushButton(LoadStringFromID(781), this);
    m_pSearchBtn->setObjectName(QStringLiteral("m_SearchBtn"));
    m_pSearchBtn->setMinimumHeight(25);
    m_pSearchBtn->setMaximumWidth(325);
    left->addWidget(m_pSearchBtn);
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* exportRow = new QHBoxLayout;
    exportRow->addStretch(1);
    m_pExportBtn = new QPushButton(LoadStringFromID(814), this);
    m_pExportBtn->setObjectName(QStringLiteral("m_ExportBtn"));
    m_pExportBtn->setMinimumHeight(25);
    exportRow->addWidget(m_pExportBtn);
    right->addLayout(exportRow);
    m_pChart = ZtStatChart::make(LoadStringFromID(1502));
    ZtStatChart::countAxes(m_pChart, m_pAxisX, m_pAxisY);
    m_pChartView = ZtStatChart::view(m_pChart, this, QStringLiteral("m_pheatMapChart"));
    right->addWidget(m_pChartView, 1);
    m_pModel = new QStandardItemModel(this);
    m_pTableView = new QTableView(this);
    m_pTableView->setObjectName(QStringLiteral("tableView"));
    m_pTableView->setModel(m_pModel);
    m_pTableView->verticalHeader()->hide();
    m_pTableView->setMouseTracking(true);
    m_pTableView->horizontalHeader()->setMouseTracking(true);
    m_pTableView->setFocusPolicy(Qt::NoFocus);
    m_pTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableView->setAlternatingRowColors(true);
    m_pTableView->setShowGrid(false);
    m_pTableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTableView->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(m_pTableView, 1);
    layout->addLayout(right, 1);
    // Has to come after the chart view, the table and the export button are made, since it uses
    // all three.
    showReport(false);

    connect(m_pSearchBtn, &QPushButton::clicked, this, &ztDataAnalysisCross::onSreachClicked);
    connect(filter, &QAction::triggered, this, [this] {
        if (!m_pProxy)
            return;
        // FixedString matches the typed text literally, so a dot or a star in a channel name needs
        // no escaping.
        m_pProxy->setRegExp(QRegExp(m_pFilter->text(), Qt::CaseInsensitive, QRegExp::FixedString));
        m_pProxy->update();
        m_pGrpTree->expandAll();
    });
    // A change of chart kind redraws the counts already held and asks the device nothing. The
    // table's visibility serves as the sign that a report is on screen.
    connect(m_pChartKind, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (m_pTableView->isVisible())
            setHistogram();
    });
    connect(m_pGrpTree, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || !m_pProxy)
            return;
        // The view's index belongs to the proxy; the node pointer sits in the source model's
        // index, hence the mapping before internalPointer() is read.
        auto* node = static_cast<ztItemData*>(m_pProxy->mapToSource(index).internalPointer());
        if (node && node->getTreeItemType() != 3 && node->getTreeItemType() != 8)
            m_pGrpTree->setExpanded(index, !m_pGrpTree->isExpanded(index));
    });
    connect(m_pExportBtn, &QPushButton::clicked, this, &ztDataAnalysisCross::OnBtnExportClick);
}

// Chart, table and export button appear and go together, so the button is offered just while there
// is a report to write.
void ztDataAnalysisCross::showReport(bool shown)
{
    m_pChartView->setVisible(shown);
    m_pTableView->setVisible(shown);
    m_pExportBtn->setVisible(shown);
}

// Redraws everything from m_counts and m_labels, for a new report as well as for a change of chart
// kind. Bars and line are both filled in one pass, and the one not chosen is deleted before it
// reaches the chart.
void ztDataAnalysisCross::setHistogram()
{
    auto* set = new QBarSet(QString());
    set->setColor(QColor(0, 155, 255));
    set->setLabelColor(Qt::black);
    auto* line = new QLineSeries;
    line->setPointsVisible(true);
    line->setPointLabelsFormat(QStringLiteral("@yPoint"));
    line->setPointLabelsVisible(true);
    line->setPointLabelsFont(QFont(QStringLiteral("Helvetica [Cronyx]"), 15));
    // Starting at 0 gives computeOrdinate a defined value when the count list is empty.
    qint64 most = 0;
    for (int i = 0; i < m_counts.size(); ++i) {
        *set << qreal(m_counts.at(i));
        line->append(i, qreal(m_counts.at(i)));
        most = qMax(most, m_counts.at(i));
    }
    settablemodel();
    qint64 axisMax = 0;
    int ticks = 0;
    computeOrdinate(most, axisMax, ticks);
    m_pAxisY->setScale(qreal(axisMax), ticks);
    showReport(true);
    auto* bars = new QBarSeries;
    bars->append(set);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsVisible(true);
    // Deletes the series of the previous drawing along with detaching them, so no pointer to an
    // old series may be kept across this call.
    m_pChart->removeAllSeries();
    // The axes are members used again for each drawing. removeAxis gives them back without
    // deleting them, and the contains() test covers an axis that is not in the chart at that
    // moment.
    if (m_pChart->axes().contains(m_pAxisX))
        m_pChart->removeAxis(m_pAxisX);
    if (m_pChart->axes().contains(m_pAxisY))
        m_pChart->removeAxis(m_pAxisY);
    m_pAxisX->setBuckets(m_labels);
    // The cast gives both branches a common type, which the conditional operator needs for two
    // different pointer classes.
    QAbstractSeries* shown = m_pChartKind->currentIndex() == 0 ? static_cast<QAbstractSeries*>(bars) : line;
    // A series not added to the chart has no owner, so the unused one is freed here. Deleting bars
    // also frees set, which it took over in append().
    if (shown == bars)
        delete line;
    else
        delete bars;
    m_pChart->addSeries(shown);
    m_pChart->addAxis(m_pAxisX, Qt::AlignBottom);
    m_pChart->addAxis(m_pAxisY, Qt::AlignLeft);
    // A series can be attached to an axis only once both belong to the same chart, so these calls
    // come last.
    shown->attachAxis(m_pAxisX);
    shown->attachAxis(m_pAxisY);
}

// Keeps at most one channel chosen. With A held and B newly ticked, updateCrossTree gets A while
// m_pChannel still points to it, and then B takes its place.
void ztDataAnalysisCross::onCrossChannel(ztChannelData* channel, bool checked)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree && m_pChannel && m_pChannel != channel)
        tree->updateCrossTree(m_pChannel);
    m_pGrpTree->viewport()->update();
    // Unticking clears m_pChannel if it is the channel held; for another one it changes nothing.
    // The request device stays set, and analyzeSuport and getCCInfo catch the missing channel.
    if (!checked) {
        if (m_pChannel == channel)
            m_pChannel = nullptr;
        return;
    }
    if (m_pChannel == channel)
        return;
    m_pChannel = channel;
    setRequestDevice(channel ? channel->getDevice() : nullptr);
}

// Posts just the support question. The report is asked for by getCCInfo once the reply has
// confirmed the channel, so the controls are read at that later moment, not at the click.
void ztDataAnalysisCross::onSreachClicked()
{
    DeviceIteminfo* device = requestDevice();
    if (!device)
        return;
    // Without an HTTP API nothing would answer and the waiting dialog would
    // hang for its whole watchdog.
    if (device->m_IsHttps == 2) {
        Msg().error(LoadStringFromID(1637));
        return;
    }
    // The last report goes as the new search starts: a search that fails
    // leaves nothing on screen that it did not find.
    showReport(false);
    QJsonObject data{{QStringLiteral("page_type"), QStringLiteral("ChannelConfig")}};
    QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
    post(ZtAiRequests::CrossStatisticsGet, body, true);
}

// The Get reply tells what the channels support; the counts come with the Set reply.
void ztDataAnalysisCross::readReply(int index, const QJsonObject& reply)
{
    if (index == ZtAiRequests::CrossStatisticsGet.index)
        analyzeSuport(reply);
    else if (index == ZtAiRequests::CrossStatisticsSet.index)
        analyzeCross(reply);
}

// The gate between the two requests. The channel is looked up anew because the tick may have gone
// while the reply was on its way; without one the search ends with a warning.
void ztDataAnalysisCross::analyzeSuport(const QJsonObject& reply)
{
    if (statisticsReplyRefused(reply, false)) {
        Msg().error(LoadStringFromID(kStatisticsRefusedText));
        return;
    }
    DeviceIteminfo* device = requestDevice();
    if (!m_pChannel || !device) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    // A "success" that lists no channels says nothing of this one's support.
    const QJsonValue listed = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info"));
    if (!listed.isObject()) {
        Msg().error(LoadStringFromID(kStatisticsRefusedText));
        return;
    }
    const QJsonObject channels = listed.toObject();
    // The reply lists channels under the device's own channel name, not under a number, so the key
    // is built the same way as for the request in getCCInfo.
    const QString key = device->getBoardChName(int(m_pChannel->m_chNo));
    if (!channels.contains(key)
        || channels.value(key).toObject().value(QStringLiteral("ai_cross_count")) != QJsonValue(true)) {
        Msg().error(LoadStringFromID(1592));
        return;
    }
    getCCInfo();
}

// Makes all its checks before it overwrites the copies of kind, direction and date, so a search
// stopped here leaves them as they were.
void ztDataAnalysisCross::getCCInfo()
{
    DeviceIteminfo* device = requestDevice();
    if (!m_pChannel || !device) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    showReport(false);
    if (device->m_IsHttps == 2) {
        Msg().error(LoadStringFromID(1637));
        return;
    }
    // This flag speaks for the device as a whole, while analyzeSuport has checked the single
    // channel; both must agree.
    if (!device->m_SupportAiCC) {
        Msg().error(LoadStringFromID(1592));
        return;
    }
    // These words go to the device as they stand, so they are kept apart from the translated texts
    // in the boxes. Their order must match the boxes' rows.
    static const char* reports[] = {"Daily report", "Weekly report", "Monthly report", "Annual report"};
    static const char* detections[] = {"Person", "Motion", "Vehicle"};
    // A box with nothing selected reports -1, which qBound turns into 0, the daily report, before
    // it is used as an array index.
    m_reportKind = qBound(0, m_pReportKind->currentIndex(), 3);
    m_crossKind = m_pCross->currentIndex() == 0 ? 0 : 1;
    m_reportDate = m_pDate->date();
    QJsonObject query{
        {QStringLiteral("cross_type"), m_crossKind == 0 ? QStringLiteral("Cross In") : QStringLiteral("Cross Out")},
        {QStringLiteral("report_type"), QLatin1String(reports[m_reportKind])},
        {QStringLiteral("detection_type"), QLatin1String(detections[qBound(0, m_pDetection->currentIndex(), 2)])},
        {QStringLiteral("search_date"), m_reportDate.toString(QStringLiteral("yyyy-MM-dd"))}};
    // Kept for analyzeCross: the reply must be read under the channel that was asked for, even if
    // another one has been ticked since.
    m_requestKey = device->getBoardChName(int(m_pChannel->m_chNo));
    m_requestChannel = int(m_pChannel->m_chNo);
    QJsonObject info{{m_requestKey, query}};
    QJsonObject data{{QStringLiteral("channel_info"), info}};
    QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
    post(ZtAiRequests::CrossStatisticsSet, body, false);
}

// A reply that cannot be read returns before m_counts and m_labels are touched, and the report
// stays hidden as getCCInfo left it.
void ztDataAnalysisCross::analyzeCross(const QJsonObject& reply)
{
    const StatisticsCounts read = readCrossStatistics(reply, m_requestKey, m_requestChannel);
    if (!read.ok) {
        Msg().error(LoadStringFromID(kStatisticsRefusedText));
        return;
    }
    m_counts = read.counts;
    // Labels of the period searched, not of what the controls show now.
    m_labels.clear();
    QDateTime begin, end;
    // getTime takes the kinds as the face tab's five-entry box numbers them, where the year is 4,
    // so this page's 3 is mapped to 4. Of its results just the labels are used here.
    getTime(m_reportKind == 3 ? 4 : m_reportKind, QDateTime(m_reportDate, QTime(0, 0), Qt::UTC), begin, end,
            m_labels);
    setHistogram();
}

// Names period i, counted from 0, of the report in m_reportKind. The table gets short texts, the
// export full dates where the two differ.
QString ztDataAnalysisCross::periodText(int i, bool forExport) const
{
    switch (m_reportKind) {
    case 0: {
        // The hour is not padded: i = 9 gives 9:00-9:59. The export puts the day in front, since
        // no other column of the sheet holds it.
        const QString hours = QStringLiteral("%1:00-%2:59").arg(i).arg(i);
        return forExport ? m_reportDate.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + hours : hours;
    }
    case 1: {
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday. For a Wednesday, 3, i = 0 gives -2
        // days, the Monday, and i = 6 gives +4, the Sunday.
        const QDate day = m_reportDate.addDays(1 - m_reportDate.dayOfWeek() + i);
        if (forExport)
            return day.toString(QStringLiteral("yyyy-MM-dd"));
        return QStringLiteral("%1(%2)").arg(getWeekString(i + 1), day.toString(QStringLiteral("M.dd")));
    }
    case 2:
        // Days count from 1 and are padded to two digits: i = 4 in a May report ends in 05-05.
        return QStringLiteral("%1-%2-%3")
            .arg(m_reportDate.year())
            .arg(m_reportDate.month(), 2, 10, QLatin1Char('0'))
            .arg(i + 1, 2, 10, QLatin1Char('0'));
    // The yearly report, kind 3, where i is the month: i = 0 gives 01.
    default:
        return QStringLiteral("%1-%2").arg(m_reportDate.year()).arg(i + 1, 2, 10, QLatin1Char('0'));
    }
}

// clear() drops the headers together with the rows, so both are set again on each call.
void ztDataAnalysisCross::settablemodel()
{
    m_pModel->clear();
    m_pModel->setColumnCount(3);
    static const int headers[] = {1781, 1001, 1002, 1484};
    m_pModel->setHorizontalHeaderItem(0, new QStandardItem(LoadStringFromID(157)));
    m_pModel->setHorizontalHeaderItem(
        1, new QStandardItem(LoadStringFromID(m_counts.isEmpty() ? 1781 : headers[m_reportKind])));
    m_pModel->setHorizontalHeaderItem(2, new QStandardItem(LoadStringFromID(m_crossKind == 0 ? 1493 : 1494)));
    // There is one row for each count received, whereas exportTo goes by the labels; the two
    // differ in length if the device sent fewer counts than the period has parts.
    for (int i = 0; i < m_counts.size(); ++i) {
        QList<QStandardItem*> row{new QStandardItem(QString::number(i + 1)), new QStandardItem(periodText(i, false)),
                                  new QStandardItem(QString::number(m_counts.at(i)))};
        for (QStandardItem* item : row)
            item->setTextAlignment(Qt::AlignCenter);
        m_pModel->appendRow(row);
    }
}

bool ztDataAnalysisCross::exportTo(const QString& chosen)
{
    const QString path = ZtXlsxDocument::exportPath(chosen);
    ZtXlsxDocument doc;
    doc.write(1, 1, QStringLiteral("NO"));
    doc.write(1, 2, QStringLiteral("Time"));
    doc.write(1, 3, QStringLiteral("Count"));
    // Row 1 holds the headings, so period k lands in row k + 2 and is numbered k + 1: the first
    // period is number 1 in row 2.
    for (int k = 0; k < m_labels.size(); ++k) {
        doc.writeNumber(k + 2, 1, k + 1);
        doc.write(k + 2, 2, periodText(k, true));
        // A period the device sent no count for stays empty.
        if (k < m_counts.size())
            doc.writeNumber(k + 2, 3, double(m_counts.at(k)));
    }
    return saveWorkbook(doc, path);
}

// An empty name means that no file was chosen, and nothing is written.
void ztDataAnalysisCross::OnBtnExportClick()
{
    const QString chosen = chooseExportFile();
    if (!chosen.isEmpty())
        exportTo(chosen);
}
