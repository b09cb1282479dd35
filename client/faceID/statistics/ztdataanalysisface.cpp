/*
 * Counts the face records of one device per time slot and per face group, and shows them as bars,
 * as a pie with a legend and as a workbook. FaceSearchRes fixes the period and posts the search;
 * its reply gives the total, after which GetFaceStatisticsInfo and analyzeFaceStatisticsInfo take
 * turns until the records are in. The tallies gathered on the way feed both charts and exportTo.
 * The page deals with two devices that may differ: m_pSelectedDevice follows the tree, while
 * requestDevice() is the one a search was started for.
 */
#include "ztdataanalysisface.h"
#include "ztairequests.h"
#include "facerequests.h"
#include "ztreplyresult.h"

#include "ztstatchart.h"
#include "ztjsonnumber.h"
#include "ztjsontext.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "faceoperateobj.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztdatetimeedit.h"
#include "ztfacestatisticsdelegate.h"
#include "ztitemdelegate.h"
#include "ztpieproportionitem.h"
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
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

QT_CHARTS_USE_NAMESPACE

namespace {

const QColor kBarColour(0, 155, 255);
// Stands in for groups beyond the end of m_colours. The list filled in the constructor has 16
// entries, the last of them this same colour, so there the 16th group and those after it look
// alike.
const QColor kLastColour(153, 102, 153);

// Both views get the object name "chart"; the "member" property tells them apart. They start
// hidden and appear through showResult.
QChartView* newChartView(QChart* chart, const char* member, QWidget* parent)
{
    QChartView* view = ZtStatChart::view(chart, parent, QStringLiteral("chart"));
    view->setProperty("member", QLatin1String(member));
    view->hide();
    return view;
}

} // namespace

// Hands the base class the two request indices that readReply tells apart, then builds search
// controls on the left and results on the right.
ztDataAnalysisFace::ztDataAnalysisFace(QWidget* parent) : ztStatisticsTab({ZtAiRequests::FaceStatisticsSearch.index, ZtAiRequests::FaceStatisticsGet.index}, parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    QAction* filter = nullptr;
    m_pFilter = newFilter(QStringLiteral("m_FilterFaceEdit"), &filter);
    grid->addWidget(m_pFilter, 0, 0, 1, 2);
    m_pTree = new ZtTreeView(this);
    m_pTree->setObjectName(QStringLiteral("m_pFaceTree"));
    m_pTree->setFocusPolicy(Qt::NoFocus);
    m_pTree->header()->hide();
    m_pTree->setItemDelegate(new ZTFaceStatisticsDelegate(this));
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    if (tree) {
        attachTree(m_pTree, tree);
    }
    grid->addWidget(m_pTree, 1, 0, 1, 2);
    m_pKind = new ZTXPComboBox(this);
    m_pKind->setObjectName(QStringLiteral("comboBox_FaceType"));
    m_pKind->setMinimumHeight(23);
    // The running number equals the row, and FaceSearchRes passes the row to getTime as the period
    // kind, so the order of this list must not change on its own.
    int data = 0;
    for (int text : {10322, 1001, 1002, 1483, 1484})
        m_pKind->addItem(LoadStringFromID(text), data++);
    grid->addWidget(m_pKind, 2, 0);
    m_pGroupBtn = new QPushButton(LoadStringFromID(1648), this);
    m_pGroupBtn->setObjectName(QStringLiteral("m_btnGroup"));
    m_pGroupBtn->setMinimumHeight(23);
    grid->addWidget(m_pGroupBtn, 2, 1);
    m_pDate = new ZtDateTimeEdit(this);
    m_pDate->setObjectName(QStringLiteral("dateTimeEdit_Face"));
    m_pDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_pDate->setCalendarPopup(true);
    m_pDate->setDate(ZtClock::now().date());
    grid->addWidget(m_pDate, 3, 0, 1, 2);
    m_pSearchBtn = new QPushButton(LoadStringFromID(781), this);
    m_pSearchBtn->setObjectName(QStringLiteral("m_FaceSearch"));
    m_pSearchBtn->setMinimumHeight(25);
    grid->addWidget(m_pSearchBtn, 4, 0, 1, 2);
    auto* left = new QWidget(this);
    left->setLayout(grid);
    left->setFixedWidth(255);
    layout->addWidget(left);

    auto* right = new QVBoxLayout;
    auto* exportRow = new QHBoxLayout;
    exportRow->addStretch(1);
    m_pExportBtn = new QPushButton(LoadStringFromID(814), this);
    m_pExportBtn->setObjectName(QStringLiteral("m_ExportFace"));
    m_pExportBtn->setMinimumHeight(25);
    m_pExportBtn->hide();
    exportRow->addWidget(m_pExportBtn);
    right->addLayout(exportRow);

    m_pBarChart = ZtStatChart::make(LoadStringFromID(1503));
    ZtStatChart::countAxes(m_pBarChart, m_pAxisX, m_pAxisY);
    m_pBarView = newChartView(m_pBarChart, "m_pFaceChart", this);
    right->addWidget(m_pBarView, 1);

    auto* pieRow = new QHBoxLayout;
    m_pPieList = new QListWidget(this);
    m_pPieList->setObjectName(QStringLiteral("m_pieListWidget"));
    m_pPieList->hide();
    pieRow->addWidget(m_pPieList, 1);
    m_pPieChart = ZtStatChart::make();
    m_pPieView = newChartView(m_pPieChart, "m_pFacePieChart", this);
    pieRow->addWidget(m_pPieView, 1);
    right->addLayout(pieRow, 1);
    layout->addLayout(right, 1);

    // A pop-up window: a click outside it or Escape closes it.
    m_pGroupPopup = new QWidget(this, Qt::Popup);
    m_pGroupPopup->setObjectName(QStringLiteral("AlarmAttendance"));
    m_pGroupPopup->resize(200, 220);
    // The page watches this window for its Hide event, the moment at which the ticks are turned
    // into m_selectedGroups.
    m_pGroupPopup->installEventFilter(this);
    auto* popupLayout = new QVBoxLayout(m_pGroupPopup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout;
    m_pGroupTitle = new QLabel(m_pGroupPopup);
    m_pGroupTitle->setObjectName(QStringLiteral("m_pGroupTitle"));
    titleRow->addWidget(m_pGroupTitle, 1);
    auto* refresh = new QToolButton(m_pGroupPopup);
    refresh->setObjectName(QStringLiteral("m_btnRefresh"));
    refresh->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/updateGroup"), true)));
    titleRow->addWidget(refresh);
    popupLayout->addLayout(titleRow);
    connect(refresh, &QToolButton::clicked, this, &ztDataAnalysisFace::onGroupRefresh);
    m_pGroupList = new QListWidget(m_pGroupPopup);
    m_pGroupList->setObjectName(QStringLiteral("m_pGroupList"));
    popupLayout->addWidget(m_pGroupList);

    if (m_colours.isEmpty())
        m_colours = {{0, 51, 102},    {255, 0, 0},    {133, 123, 255}, {204, 153, 0},   {153, 51, 153}, {102, 104, 0},
                     {51, 102, 204},  {102, 153, 0},  {255, 153, 102}, {0, 204, 102},   {51, 0, 51},    {0, 153, 153},
                     {153, 255, 21},  {201, 103, 41}, {102, 102, 153}, {153, 102, 153}};

    connect(m_pSearchBtn, &QPushButton::clicked, this, &ztDataAnalysisFace::FaceSearchRes);
    connect(m_pGroupBtn, &QPushButton::clicked, this, &ztDataAnalysisFace::OnFaceBtnGroup);
    connect(m_pExportBtn, &QPushButton::clicked, this, &ztDataAnalysisFace::OnExportFacePie);
    connect(filter, &QAction::triggered, this, &ztDataAnalysisFace::onFilter);
    connect(m_pGroupList, &QListWidget::itemClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // The model's signals are connected at the end, when the widgets their slots use exist.
    if (tree) {
        connect(tree, &ztTreeModel::UpdataFaceStatistics, this, &ztDataAnalysisFace::onDeviceChanged);
        connect(tree, &ztTreeModel::delDevByIDSig, this, &ztDataAnalysisFace::delFaceDevByIDRes);
    }
}

// The ticks are kept by the shared model, which this page does not own, so they have to be cleared
// there when the page goes.
ztDataAnalysisFace::~ztDataAnalysisFace()
{
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->clearChkForFaceStatistics();
}

// Forgets the device of the last search and the ticks in the model. Without a request device,
// drawing the pie and the export button both return at once.
void ztDataAnalysisFace::setCurDevice()
{
    setRequestDevice(nullptr);
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel())
        tree->clearChkForFaceStatistics();
}

void ztDataAnalysisFace::showResult(bool shown)
{
    m_pBarView->setVisible(shown);
    m_pPieView->setVisible(shown);
    m_pPieList->setVisible(shown);
    m_pExportBtn->setVisible(shown);
}

// Moves the group-reply connection from the old device's hub to the new one's. The disconnect must
// come before m_pHub is overwritten, or the old hub could no longer be reached. A null device
// leaves the page with no selection and no hub.
void ztDataAnalysisFace::onDeviceChanged(DeviceIteminfo* device)
{
    m_pTree->viewport()->update();
    if (m_pHub)
        disconnect(m_pHub, &FaceOperateObj::updateAlarmGrpReq, this, &ztDataAnalysisFace::updateFaceGrpInfo);
    m_pSelectedDevice = device;
    m_pHub = device ? qobject_cast<FaceOperateObj*>(device->m_pFaceObj) : nullptr;
    // This slot runs again with each change of selection. UniqueConnection refuses a second
    // identical connection, so one signal from a hub still runs updateFaceGrpInfo once.
    if (m_pHub)
        connect(m_pHub, &FaceOperateObj::updateAlarmGrpReq, this, &ztDataAnalysisFace::updateFaceGrpInfo,
                Qt::UniqueConnection);
    // The group reply of the refresh reaches the shared hub.
    if (auto* shared = DeviceIteminfo::s_host ? qobject_cast<FaceOperateObj*>(DeviceIteminfo::s_host->sharedFaceHub()) : nullptr)
        connect(shared, &FaceOperateObj::updateAlarmGrpReq, this, &ztDataAnalysisFace::updateFaceGrpInfo,
                Qt::UniqueConnection);
}

// Asks the device for its groups again. The title set here stays until updateFaceGrpInfo replaces
// it. m_groupsForSearch is left alone, so the list comes back unticked unless the reading of a
// search is still due.
void ztDataAnalysisFace::onGroupRefresh()
{
    m_pGroupTitle->setText(LoadStringFromID(1347));
    if (m_pSelectedDevice && m_pHub)
        m_pHub->getGroupInfo(m_pSelectedDevice, QStringLiteral("FDGroup_getGroupConfig_VMS"),
                             ZtFaceRequests::SharedGroupQuery.index);
}

// Runs for replies from the device's own hub and from the shared one, which may concern other
// devices; the id test drops those.
void ztDataAnalysisFace::updateFaceGrpInfo(quint64 deviceId)
{
    if (!m_pSelectedDevice || quint64(m_pSelectedDevice->m_ID) != deviceId)
        return;
    // The device's groups as they are now: none picked after a refresh, the
    // picks kept after a search's own reading.
    fillGroupList(m_pSelectedDevice, m_groupsForSearch);
    // The flag serves one reply. Left set, it would make a later manual refresh keep the old
    // picks.
    m_groupsForSearch = false;
    m_pGroupTitle->setText(LoadStringFromID(1348));
    // Names changed on the device since the search: the legend follows.
    if (m_recordCount > 0 && requestDevice() == m_pSelectedDevice)
        DrawPieRes();
}

// Expanding comes after the new filter is in place, so that matches below a folded row come into
// view.
void ztDataAnalysisFace::onFilter()
{
    if (!m_pProxy)
        return;
    m_pProxy->setRegExp(QRegExp(m_pFilter->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxy->update();
    m_pTree->expandAll();
}

// Rebuilds the list from the device's groups; clear() deletes the old items, so pointers to them
// end here. The device must not be null, which both callers have checked. With keepChecks a group
// is ticked again if its id is in m_selectedGroups, whatever its name is now.
void ztDataAnalysisFace::fillGroupList(DeviceIteminfo* device, bool keepChecks)
{
    m_pGroupList->clear();
    // By the map's key: the whole 64-bit id, where a double takes a large
    // one for its neighbour.
    for (auto g = device->m_FaceGroups.cbegin(); g != device->m_FaceGroups.cend(); ++g) {
        auto* item = new QListWidgetItem(g.value().value(QStringLiteral("Name")).toString(), m_pGroupList);
        const qint64 id = g.key();
        // The id travels with the item because the text is just for show; getFaceGroupId reads it
        // back from here.
        item->setData(Qt::UserRole, id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(keepChecks && m_selectedGroups.contains(id) ? Qt::Checked : Qt::Unchecked);
    }
}

// Opens the group window for the selected device. The list is filled again for another device or
// when it is empty; otherwise the items and their ticks stay as the user left them.
void ztDataAnalysisFace::OnFaceBtnGroup()
{
    DeviceIteminfo* device = m_pSelectedDevice;
    if (!device) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    // Checks made for a device stay while its name stays.
    const bool sameDevice = !m_groupDeviceName.isNull() && m_groupDeviceName == device->m_Name;
    // Stored after the comparison above, which needs the previous name. A null name counts as no
    // device yet, so the first opening fills the list.
    m_groupDeviceName = device->m_Name;
    const QPoint corner = m_pGroupBtn->mapToGlobal(QPoint(m_pGroupBtn->width(), m_pGroupBtn->height()));
    // Places the window with its lower left corner at the button's lower right one. With that
    // corner at y = 500 and a height of 220, the top edge is at 280.
    m_pGroupPopup->move(corner.x(), corner.y() - m_pGroupPopup->height());
    if (device->m_FaceGroups.isEmpty()) {
        Msg().warning(LoadStringFromID(1296));
        return;
    }
    if (!sameDevice || m_pGroupList->count() == 0)
        fillGroupList(device);
    m_pGroupPopup->show();
}

// Takes over the picks when the window hides, however it was closed, so no confirm button is
// needed. The event still goes on to the base class.
bool ztDataAnalysisFace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pGroupPopup && event->type() == QEvent::Hide) {
        QList<QListWidgetItem*> items;
        for (int i = 0; i < m_pGroupList->count(); ++i)
            items << m_pGroupList->item(i);
        getFaceGroupId(items);
    }
    return ztStatisticsTab::eventFilter(watched, event);
}

// Builds the picks from scratch on each call, so an unticked group drops out. With no device
// selected the result is an empty list.
void ztDataAnalysisFace::getFaceGroupId(const QList<QListWidgetItem*>& items)
{
    m_selectedGroups.clear();
    DeviceIteminfo* device = m_pSelectedDevice;
    if (!device)
        return;
    // By id: two groups may share a name, and a name may change.
    for (QListWidgetItem* item : items)
        if (item->checkState() == Qt::Checked && item->data(Qt::UserRole).isValid())
            m_selectedGroups << item->data(Qt::UserRole).toLongLong();
}

// The removal of a device other than the selected one changes nothing here. With the pointer
// cleared, FaceSearchRes returns at once and the group button warns until another device is
// picked.
void ztDataAnalysisFace::delFaceDevByIDRes(quint64 deviceId)
{
    if (m_pSelectedDevice && quint64(m_pSelectedDevice->m_ID) == deviceId) {
        m_pBarView->hide();
        m_pSelectedDevice = nullptr;
    }
}

// Starts a search: checks the device and the ticked channels, asks for fresh group names, resets
// the counters, then posts the period, channels and picked groups. The ticks and the date are read
// here once; the replies work with m_kind, m_begin and m_labels as set now.
void ztDataAnalysisFace::FaceSearchRes()
{
    DeviceIteminfo* device = m_pSelectedDevice;
    if (!device)
        return;
    if (device->m_IsHttps == 2) {
        Msg().error(LoadStringFromID(1637));
        return;
    }
    if (!device->m_SupportFaceConfig) {
        Msg().error(LoadStringFromID(1791));
        return;
    }
    // Has to be set before the post, and the reply handlers and groupName get their device from it
    // as well.
    setRequestDevice(device);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QList<ztChannelData*> checked = tree ? tree->faceStatisticsCheckLs() : QList<ztChannelData*>();
    if (checked.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        emit stopWaitsig();
        return;
    }
    // The legend names the groups as the device names them now: a group
    // renamed while the page was open is read again.
    if (m_pHub) {
        // The flag goes up before the call, so a reply that comes back while the call is still
        // running would find it set.
        m_groupsForSearch = true;
        m_pHub->getGroupInfo(device, QStringLiteral("FDGroup_getGroupConfig_VMS"),
                             ZtFaceRequests::SharedGroupQuery.index);
    }
    showResult(false);
    // With 0 here, a group reply that arrives during the search does not redraw the pie, and the
    // export button's handler returns.
    m_recordCount = 0;
    m_fetched = m_searchTotal = 0;
    // No selection, -1, becomes 0; the upper bound 4 is the last row of the box.
    m_kind = qBound(0, m_pKind->currentIndex(), 4);
    m_labels.clear();
    QDateTime begin, end;
    // Gives the start and end of the period around the chosen date and one label per slot. The
    // number of labels is the slot count for tallies, bars and export alike.
    getTime(m_kind, QDateTime(m_pDate->date(), QTime(0, 0)), begin, end, m_labels);
    // Kept for exportTo, which works out the bounds of each slot from it.
    m_begin = begin;
    // Ticked channels that belong to another device are left out, as the request goes to this one
    // alone.
    QJsonArray chn;
    for (ztChannelData* c : checked)
        if (c->getDevice() == device)
            chn.append(double(c->m_chNo));
    // As text: a Qt 5 array keeps a 64-bit id put into it only as a double.
    const QJsonArray groups = ztJsonIds(m_selectedGroups);
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QJsonObject data{{QStringLiteral("Engine"), 1},
                           {QStringLiteral("StartTime"), begin.toString(format)},
                           {QStringLiteral("EndTime"), end.toString(format)},
                           {QStringLiteral("Chn"), chn},
                           {QStringLiteral("Group"), groups}};
    post(ZtAiRequests::FaceStatisticsSearch, QJsonObject{{QStringLiteral("data"), data}}, true);
}

// The search reply brings just the number of records; the records themselves come with the Get
// replies, possibly several of them.
void ztDataAnalysisFace::readReply(int index, const QJsonObject& reply)
{
    if (index == ZtAiRequests::FaceStatisticsSearch.index)
        analyzeFaceSearch(reply);
    else if (index == ZtAiRequests::FaceStatisticsGet.index)
        analyzeFaceStatisticsInfo(reply);
}

void ztDataAnalysisFace::analyzeFaceSearch(const QJsonObject& reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (statisticsReplyRefused(reply, true)) {
        Msg().error(LoadStringFromID(1518));
        return;
    }
    // A Count that is missing, negative or not a number becomes 0. One request for 0 records then
    // still goes out, and its reply leads to the message that nothing was found.
    m_searchTotal = qMax(0, data.value(QStringLiteral("Count")).toInt());
    m_fetched = 0;
    GetFaceStatisticsInfo(0);
}

// Asks for the records from index start on, at most m_recordsPerRequest of them. With a limit of
// 1000 and 2500 records the starts are 0, 1000 and 2000, and the last request asks for 500.
void ztDataAnalysisFace::GetFaceStatisticsInfo(int start)
{
    DeviceIteminfo* device = requestDevice();
    if (!device || !device->httpClient())
        return;
    // A year of a busy recorder is a million records, tens of megabytes in
    // one reply, past what the device reader takes: asked a slice at a time.
    const int count = qMin(m_recordsPerRequest, m_searchTotal - start);
    const QJsonObject data{{QStringLiteral("StartIndex"), start}, {QStringLiteral("Count"), count}, {QStringLiteral("Engine"), 1}};
    post(ZtAiRequests::FaceStatisticsGet, QJsonObject{{QStringLiteral("data"), data}}, false);
}

// Adds one slice to the tallies and either asks for the next or draws the result. Nothing is shown
// until the last slice is in, so a fetch that fails halfway puts no partial chart on screen.
void ztDataAnalysisFace::analyzeFaceStatisticsInfo(const QJsonObject& reply)
{
    // hit.slot indexes lists of this length further down, so it has to lie between 0 and slotCount
    // - 1; the reader is given the count for that reason.
    const int slotCount = m_labels.size();
    const FaceStatisticsSlice slice =
        readFaceStatisticsSlice(reply, m_kind, slotCount);
    if (!slice.ok) {
        emit stopWaitsig();
        Msg().error(LoadStringFromID(1519));
        return;
    }
    DeviceIteminfo* device = requestDevice();
    if (!device) {
        emit stopWaitsig();
        return;
    }
    // The first slice of a fetch (or a reply read again once one ended).
    if (m_fetched == 0 || m_fetched >= m_searchTotal) {
        // Starts the tallies afresh with one zero per slot. Each group of the device is entered
        // with 0 as well, so a group without a hit still gets a legend row and an export column.
        m_fetched = 0;
        m_slotCounts = QVector<int>(slotCount, 0).toList();
        m_slotGroupCounts = QVector<QMap<int, int>>(slotCount).toList();
        m_groupTotals.clear();
        for (auto g = device->m_FaceGroups.cbegin(); g != device->m_FaceGroups.cend(); ++g)
            m_groupTotals.insert(int(g.key()), 0);
    }
    // A hit in slot 3 for group 7 raises the bar of slot 3, the total of group 7 and the cell
    // where both meet. A group the device did not list is added at its first hit.
    for (const FaceStatisticsHit& hit : slice.hits) {
        ++m_slotCounts[hit.slot];
        ++m_groupTotals[hit.group];
        ++m_slotGroupCounts[hit.slot][hit.group];
    }
    // Advances by the records in the reply, not by the hits taken from it, because StartIndex
    // counts records.
    m_fetched += slice.records;
    // An empty slice ends the fetch too: a device that holds fewer records
    // than its search said shows what it has.
    if (slice.records > 0 && m_fetched < m_searchTotal) {
        // The next reply enters this method again with the larger m_fetched, which keeps it from
        // resetting the tallies.
        GetFaceStatisticsInfo(m_fetched);
        return;
    }
    // Set once the fetch has ended. From here on the pie can be redrawn and the result exported.
    m_recordCount = m_fetched;
    if (m_recordCount <= 0) {
        emit stopWaitsig();
        Msg().info(LoadStringFromID(1520));
        return;
    }
    showResult(true);

    auto* set = new QBarSet(QString());
    set->setColor(kBarColour);
    set->setLabelColor(Qt::black);
    int most = 0;
    for (int c : m_slotCounts) {
        *set << c;
        most = qMax(most, c);
    }
    qint64 axisMax = 0;
    int ticks = 0;
    // The axis is scaled to the tallest bar, so this has to follow the loop that finds it.
    computeOrdinate(most, axisMax, ticks);
    m_pAxisY->setScale(qreal(axisMax), ticks);
    auto* series = new QBarSeries;
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsVisible(true);
    series->append(set);
    m_pBarChart->removeAllSeries();
    // Taking an axis out of the chart does not delete it, which is why the same two objects can be
    // added again below with new labels and a new scale.
    if (m_pBarChart->axes().contains(m_pAxisX))
        m_pBarChart->removeAxis(m_pAxisX);
    if (m_pBarChart->axes().contains(m_pAxisY))
        m_pBarChart->removeAxis(m_pAxisY);
    m_pAxisX->setBuckets(m_labels);
    m_pBarChart->addSeries(series);
    m_pBarChart->addAxis(m_pAxisX, Qt::AlignBottom);
    m_pBarChart->addAxis(m_pAxisY, Qt::AlignLeft);
    // Attaching works only for a series and an axis that are both in the chart already.
    series->attachAxis(m_pAxisX);
    series->attachAxis(m_pAxisY);
    DrawPieRes();
    emit stopWaitsig();
}

// Used for legend, slices and sheet headings, so a group reads the same in all of them. For an id
// the device does not list, value() gives an empty map and with it an empty name, and the text
// with the number takes over.
QString ztDataAnalysisFace::groupName(int id) const
{
    DeviceIteminfo* device = requestDevice();
    if (!device)
        return QString();
    // A group the device no longer lists (or never named) still has a name.
    const QString name = device->m_FaceGroups.value(id).value(QStringLiteral("Name")).toString();
    return name.isEmpty() ? LoadStringFromID(10323).arg(id) : name;
}

// Draws slices and legend in one pass, so the two share order, name and colour. It divides by
// m_recordCount; both callers make sure that this is above 0.
void ztDataAnalysisFace::DrawPieRes()
{
    if (!requestDevice())
        return;
    m_pPieList->clear();
    auto* series = new QPieSeries;
    int i = 0;
    for (auto t = m_groupTotals.cbegin(); t != m_groupTotals.cend(); ++t, ++i) {
        const QString name = groupName(t.key());
        const QColor colour = i < m_colours.size() ? m_colours.at(i) : kLastColour;
        // A fraction of 1, not a percentage: 30 of 120 records give 0.25.
        const double share = double(t.value()) / m_recordCount;
        QPieSlice* slice = series->append(name, share);
        slice->setBrush(colour);
        // Naming the list as parent adds the item to it. The row widget set below belongs to the
        // list too, so the clear() at the next drawing removes both.
        auto* item = new QListWidgetItem(m_pPieList);
        // The row's height comes from the item, not from the widget placed on it, so it is set
        // here.
        item->setSizeHint(QSize(0, 30));
        m_pPieList->setItemWidget(item, new ZTPieProportionItem(colour, name, share, t.value()));
    }
    // Deletes the previous pie, after which the chart takes over the new one.
    m_pPieChart->removeAllSeries();
    m_pPieChart->addSeries(series);
}

// Writes one row per slot and one column per group. Columns 1 and 2 hold the slot's bounds, groups
// start at column 3 and the summary is in column n + 3: with two groups these are columns 3, 4 and
// 5.
bool ztDataAnalysisFace::exportTo(const QString& chosen)
{
    const QString path = ZtXlsxDocument::exportPath(chosen);
    // The groups of the result in ascending id (the device's, and any the
    // records name that it no longer lists), as the legend shows them.
    QList<int> groups = m_groupTotals.keys();
    if (groups.isEmpty())
        if (DeviceIteminfo* device = m_pSelectedDevice ? m_pSelectedDevice.data() : requestDevice())
            for (auto g = device->m_FaceGroups.cbegin(); g != device->m_FaceGroups.cend(); ++g)
                groups << int(g.key());
    const int n = groups.size();
    ZtXlsxDocument doc;
    doc.write(1, 1, QStringLiteral("Start Time"));
    doc.write(1, 2, QStringLiteral("End Time"));
    for (int k = 0; k < n; ++k)
        doc.write(1, k + 3, groupName(groups.at(k)));
    // The summary right after the last group, in every row.
    doc.write(1, n + 3, QStringLiteral("Summary"));
    const int slotCount = m_labels.size();
    for (int i = 0; i < slotCount; ++i) {
        // Worked out from the kind and start of the period searched, so a date changed in the
        // control since then does not alter the sheet.
        const QPair<QDateTime, QDateTime> bounds = statisticsSlotBounds(m_kind, m_begin, i);
        doc.writeDateTime(i + 2, 1, bounds.first);
        doc.writeDateTime(i + 2, 2, bounds.second);
        // A slot without tallies yields an empty map, and value() then gives 0 for its groups, so
        // the row is still complete.
        const QMap<int, int> counts = i < m_slotGroupCounts.size() ? m_slotGroupCounts.at(i) : QMap<int, int>();
        for (int k = 0; k < n; ++k)
            doc.writeNumber(i + 2, k + 3, counts.value(groups.at(k)));
        doc.writeNumber(i + 2, n + 3, i < m_slotCounts.size() ? m_slotCounts.at(i) : 0);
    }
    // One row stays empty between the slots and the totals: 24 slots fill rows 2 to 25, and the
    // totals go to row 27.
    doc.write(slotCount + 3, 1, QStringLiteral("Summary"));
    // Each total under its own group's header, the summary under its own.
    for (int k = 0; k < n; ++k)
        doc.writeNumber(slotCount + 3, k + 3, m_groupTotals.value(groups.at(k)));
    // The grand total is the number of records fetched, the same figure the pie's shares are based
    // on.
    doc.writeNumber(slotCount + 3, n + 3, m_recordCount);
    return saveWorkbook(doc, path);
}

// Needs a finished search with records and its device, since groupName returns an empty text
// without one.
void ztDataAnalysisFace::OnExportFacePie()
{
    if (!requestDevice() || m_recordCount == 0)
        return;
    const QString chosen = chooseExportFile();
    if (!chosen.isEmpty())
        exportTo(chosen);
}

// The device picked in the tree, or null. It need not be the one whose result is on screen, which
// is requestDevice().
DeviceIteminfo* ztDataAnalysisFace::selectedDevice() const
{
    return m_pSelectedDevice;
}
