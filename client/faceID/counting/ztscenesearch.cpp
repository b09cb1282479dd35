/*
 * Builds the statistics page for people counting and carries a search from the ticked channels or
 * groups to pies, charts, table and workbook. A click stores the kind, date and bucket count of
 * the period and posts the request; the reply is read against those stored values, kept per id in
 * one of two maps, and summed for the pies. Adding entries to the chooser then triggers the
 * drawing of one entry, whose lists are also what the export writes. Averages, time labels and
 * export rely on the stored period, not on what the form shows by then.
 */
#include "ztscenesearch.h"

#include "ztstatchart.h"

#include "ztaisetupcodec.h"

#include "ztscenecounts.h"
#include "ztscenereplies.h"

#include "cxmllanguage.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztclock.h"
#include "ztdatetimeedit.h"
#include "zthollowpiechart.h"
#include "ztpieproportionitem.h"
#include "ztstatisticsperiod.h"
#include "ztstatisticstab.h"
#include "ztxlsxdocument.h"
#include "ztxpcombobox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {

// The legend and the bar sets both use these, so a change here keeps the two in step.
const QColor kEnterColour(65, 240, 133);
const QColor kStayColour(88, 145, 231);
const QColor kExitColour(209, 169, 83);
// Item types hold the zero-based channel or group id, so the entry that ticks all takes a value
// below them.
constexpr int kCheckAll = -1;
constexpr int kTextLeftOut = 10511;
constexpr int kTextUnread = 10512;
constexpr int kTextRefused = 10510;
// A period's buckets: a month's days or a day's hours at most.
constexpr int kMaxBuckets = 31;

// The id travels in the item's type, which is how the search and checkAll() read it back. Passing
// the list to the constructor appends the item at once and makes the list its owner.
QListWidgetItem* checkable(const QString& text, QListWidget* list, int type)
{
    auto* item = new QListWidgetItem(text, list, type);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

} // namespace

ztSceneSearch::ztSceneSearch(QWidget* parent) : QWidget(parent)
{
    // The order matters: init() fills widgets that buildForm() creates, and the signals are
    // connected last, so setting the defaults runs none of the page's slots.
    buildForm();
    init();
    CreateConnect();
}

void ztSceneSearch::buildForm()
{
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    m_pWidEnter = new ztHollowPieChart(this);
    m_pWidExit = new ztHollowPieChart(this);
    m_pWidInside = new ztHollowPieChart(this);
    named(m_pWidEnter, "m_pWidEnter");
    named(m_pWidExit, "m_pWidExit");
    named(m_pWidInside, "m_pWidInside");

    tabWidget = new QTabWidget(this);
    named(tabWidget, "tabWidget");
    tabWidget->setTabPosition(QTabWidget::South);
    tabWidget->setMinimumWidth(255);
    // Created without a parent, as addTab() below hands both lists to the tab widget. Tab 0 is
    // channels and tab 1 groups, an order that the search and the reply reader test by index.
    m_pListWidgetChannel = new QListWidget;
    named(m_pListWidgetChannel, "m_pListWidgetChannel");
    m_pListWidgetGroup = new QListWidget;
    named(m_pListWidgetGroup, "m_pListWidgetGroup");
    tabWidget->addTab(m_pListWidgetChannel, QString());
    tabWidget->addTab(m_pListWidgetGroup, QString());

    m_pLabDate = new QLabel(this);
    named(m_pLabDate, "m_pLabDate");
    m_pComDate = new ZTXPComboBox(this);
    named(m_pComDate, "m_pComDate");
    m_pDateTimeEdit = new ZtDateTimeEdit(this);
    named(m_pDateTimeEdit, "m_pDateTimeEdit");
    m_pLabType = new QLabel(this);
    named(m_pLabType, "m_pLabType");
    m_pComType = new ZTXPComboBox(this);
    named(m_pComType, "m_pComType");
    m_pBtnSearch = new QPushButton(this);
    named(m_pBtnSearch, "m_pBtnSearch");
    for (QWidget* w : {static_cast<QWidget*>(m_pComDate), static_cast<QWidget*>(m_pDateTimeEdit),
                       static_cast<QWidget*>(m_pComType), static_cast<QWidget*>(m_pBtnSearch)})
        w->setMinimumHeight(25);

    m_pColorList = new QWidget(this);
    named(m_pColorList, "m_pColorList");
    auto* legend = new QHBoxLayout(m_pColorList);
    legend->setSpacing(6);
    legend->setContentsMargins(0, 0, 0, 0);
    // Enter, stay, exit: the order that the bar sets and the table columns also follow.
    legend->addWidget(new ZTPieProportionItem(kEnterColour, LoadStringFromID(1649), m_pColorList));
    legend->addWidget(new ZTPieProportionItem(kStayColour, LoadStringFromID(1650), m_pColorList));
    legend->addWidget(new ZTPieProportionItem(kExitColour, LoadStringFromID(1685), m_pColorList));

    m_pLabSelect = new QLabel(this);
    named(m_pLabSelect, "m_pLabSelect");
    m_pComSelect = new ZTXPComboBox(this);
    named(m_pComSelect, "m_pComSelect");
    m_pComSelect->setMinimumHeight(25);
    m_pComSelect->setMinimumWidth(120);
    auto button = [this, &named](const char* name, const char* icon) {
        auto* b = new QPushButton(this);
        named(b, name);
        b->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(icon), true)));
        b->setIconSize(QSize(24, 24));
        return b;
    };
    m_pBtnBarChart = button("m_pBtnBarChart", "faceID/barChart");
    m_pBtnLineChart = button("m_pBtnLineChart", "faceID/lineChart");
    m_pBtnTable = button("m_pBtnTable", "faceID/table");
    m_pBtnExport = button("m_pBtnExport", "faceID/export");

    stackedWidget = new QStackedWidget(this);
    named(stackedWidget, "stackedWidget");
    m_pWidBarChart = ZtStatChart::view(nullptr, stackedWidget);
    m_pWidLineChart = ZtStatChart::view(nullptr, stackedWidget);
    m_pWidBarChart->setObjectName(QStringLiteral("chart"));
    m_pWidLineChart->setObjectName(QStringLiteral("chart"));
    tableView = new QTableView(stackedWidget);
    named(tableView, "tableView");
    // The page order is fixed: the tool buttons switch by index, 0 for bars, 1 for lines and 2 for
    // the table.
    stackedWidget->addWidget(m_pWidBarChart);
    stackedWidget->addWidget(m_pWidLineChart);
    stackedWidget->addWidget(tableView);

    auto* grid = new QGridLayout(this);
    auto* pies = new QHBoxLayout;
    pies->addWidget(m_pWidEnter);
    pies->addWidget(m_pWidExit);
    pies->addWidget(m_pWidInside);
    grid->addLayout(pies, 0, 0);

    auto* lower = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(tabWidget, 1);
    auto* form = new QGridLayout;
    form->addWidget(m_pLabDate, 0, 0);
    form->addWidget(m_pComDate, 0, 1);
    form->addWidget(m_pDateTimeEdit, 1, 1);
    form->addWidget(m_pLabType, 2, 0);
    form->addWidget(m_pComType, 2, 1);
    form->addWidget(m_pBtnSearch, 3, 0, 1, 2);
    left->addLayout(form);
    lower->addLayout(left);

    auto* right = new QVBoxLayout;
    auto* tools = new QHBoxLayout;
    tools->addWidget(m_pColorList);
    tools->addStretch();
    tools->addWidget(m_pLabSelect);
    tools->addWidget(m_pComSelect);
    for (QPushButton* b : {m_pBtnBarChart, m_pBtnLineChart, m_pBtnTable, m_pBtnExport})
        tools->addWidget(b);
    right->addLayout(tools);
    right->addWidget(stackedWidget, 1);
    lower->addLayout(right, 1);
    grid->addLayout(lower, 1, 0);
    grid->setRowStretch(0, 4);
    grid->setRowStretch(1, 5);
}

void ztSceneSearch::init()
{
    m_pDateTimeEdit->setonlydate(true);
    m_pDateTimeEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_pDateTimeEdit->setDate(ZtClock::now().date());

    m_pLabDate->setText(LoadStringFromID(1345));
    m_pLabType->setText(LoadStringFromID(1418));
    m_pLabSelect->setText(LoadStringFromID(1647));
    m_pBtnSearch->setText(LoadStringFromID(764));
    tabWidget->setTabText(0, LoadStringFromID(1647));
    tabWidget->setTabText(1, LoadStringFromID(1648));
    tabWidget->setStyleSheet(QStringLiteral("QTabBar::tab{width:129;height:32; border:1px solid #9cb7c4;}"));
    stackedWidget->setStyleSheet(QStringLiteral("border:1px solid #9cb7c4;"));

    // The position in this list is the report kind used throughout the page: 0 day, 1 week, 2
    // month, 3 year. Reordering the texts would change which period is asked for.
    const int kinds[] = {10322, 1001, 1002, 1484};
    for (int i = 0; i < 4; ++i)
        m_pComDate->addItem(LoadStringFromID(kinds[i]), i);
    for (int text : {14, 1507, 1627})
        m_pComType->addItem(LoadStringFromID(text));

    // Charts: bars and lines of the entry chosen, value labels in black.
    const ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    const bool grey = settings && settings->m_bDarkPalette;
    const QColor background = grey ? QColor(119, 119, 119) : ZtStatChart::kBackground;
    m_pBarChart = ZtStatChart::make(QString(), background);
    m_pLineChart = ZtStatChart::make(QString(), background);
    // Each chart gets its own pair of axes, made once here. Drawing an entry replaces the series
    // and only rescales the axes, since removeAllSeries() leaves them in the chart.
    m_pBarAxisX = new ZtBucketAxis(m_pBarChart);
    m_pLineAxisX = new ZtBucketAxis(m_pLineChart);
    // Empty: 0 and 1 only (five ticks would repeat 0 in whole numbers).
    m_pBarAxisY = new ZtCountAxis(m_pBarChart);
    m_pLineAxisY = new ZtCountAxis(m_pLineChart);
    m_pBarChart->addAxis(m_pBarAxisX, Qt::AlignBottom);
    m_pBarChart->addAxis(m_pBarAxisY, Qt::AlignLeft);
    m_pLineChart->addAxis(m_pLineAxisX, Qt::AlignBottom);
    m_pLineChart->addAxis(m_pLineAxisY, Qt::AlignLeft);
    m_pWidBarChart->setChart(m_pBarChart);
    m_pWidLineChart->setChart(m_pLineChart);
    if (grey)
        for (QChartView* v : {m_pWidBarChart, m_pWidLineChart})
            v->setStyleSheet(QStringLiteral("background-color:#777777;"));
    stackedWidget->setCurrentIndex(0);

    m_pWidEnter->setTitle(LoadStringFromID(1649));
    m_pWidExit->setTitle(LoadStringFromID(1685));
    m_pWidInside->setTitle(LoadStringFromID(1650));
    for (ztHollowPieChart* pie : {m_pWidEnter, m_pWidExit, m_pWidInside})
        pie->setData({{0, 0}}, 0, true);
    m_pWidInside->hideTotal();

    tableView->verticalHeader()->hide();
    tableView->setFocusPolicy(Qt::NoFocus);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setShowGrid(true);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setAlternatingRowColors(true);
    tableView->horizontalHeader()->setStretchLastSection(true);
    setColumnWidths();

    checkable(LoadStringFromID(14), m_pListWidgetGroup, kCheckAll);
    // The groups are a fixed eight, ids 0 to 7 shown as 1 to 8, whereas the channel list waits for
    // a counts reply.
    for (int g = 0; g < 8; ++g)
        checkable(LoadStringFromID(1648) + QString::number(g + 1), m_pListWidgetGroup, g);
}

void ztSceneSearch::CreateConnect()
{
    connect(m_pBtnSearch, &QPushButton::clicked, this, &ztSceneSearch::onSearchClicked);
    // This also fires when a filled chooser is cleared and when its first entry is added, so
    // refilling it redraws the charts without a click.
    connect(m_pComSelect, QOverload<const QString&>::of(&QComboBox::currentIndexChanged), this,
            &ztSceneSearch::curChartChnChange);
    connect(m_pBtnExport, &QPushButton::clicked, this, &ztSceneSearch::onExportClicked);
    connect(m_pListWidgetGroup, &QListWidget::itemClicked, this, &ztSceneSearch::selectGroupList);
    connect(m_pListWidgetChannel, &QListWidget::itemClicked, this, &ztSceneSearch::selectChannelList);
    // All three pies share one slot, which finds the pie to answer through sender().
    for (ztHollowPieChart* pie : {m_pWidEnter, m_pWidExit, m_pWidInside})
        connect(pie, &ztHollowPieChart::getAverage, this, &ztSceneSearch::setAverageData);
    connect(m_pBtnBarChart, &QPushButton::clicked, this, [this] { stackedWidget->setCurrentIndex(0); });
    connect(m_pBtnLineChart, &QPushButton::clicked, this, [this] { stackedWidget->setCurrentIndex(1); });
    connect(m_pBtnTable, &QPushButton::clicked, this, [this] { stackedWidget->setCurrentIndex(2); });
}

// Refreshes the channel list from a counts reply. An empty or failed reply leaves the list and its
// ticks alone. Ids are compared in order, so the same channels sent in another order also rebuild
// the list, unticked.
void ztSceneSearch::analyseAppealobj(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull() || reply.value(QStringLiteral("result")).toString() == QLatin1String("failed"))
        return;
    // Every entry counts: a device may list its channels over several.
    QList<int> channels;
    for (const displayNumbar& r : readSceneCounts(data.toObject().value(QStringLiteral("CCScenarioRTInfo")).toArray()).channels)
        channels.append(int(r.ChnId));
    // The page asks every 30 s: the same channels keep the user's choice.
    if (channels == m_listChannel)
        return;
    m_listChannel = channels;
    fillChannelList();
}

void ztSceneSearch::fillChannelList()
{
    m_pListWidgetChannel->clear();
    // Without channels the list stays empty and does not even get the entry that ticks all.
    if (m_listChannel.isEmpty())
        return;
    checkable(LoadStringFromID(14), m_pListWidgetChannel, kCheckAll);
    for (int ch : m_listChannel)
        checkable(LoadStringFromID(1573) + QString::number(ch + 1), m_pListWidgetChannel, ch);
}

// Keeps the entry for all in step with the others after a click. Clicking it copies its state to
// every item; clicking another unticks it if that item is now off, or ticks it once no item is
// off. With eight groups, seven ticks leave it off and the eighth sets it. Changing states here
// raises no itemClicked, so the slots do not call themselves.
void ztSceneSearch::checkAll(QListWidget* list, QListWidgetItem* item)
{
    if (!item)
        return;
    if (item->type() == kCheckAll) {
        const Qt::CheckState state = item->checkState() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(state);
        return;
    }
    QListWidgetItem* all = nullptr;
    bool every = true;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* it = list->item(i);
        if (it->type() == kCheckAll)
            all = it;
        else if (it->checkState() != Qt::Checked)
            every = false;
    }
    if (!all)
        return;
    if (item->checkState() == Qt::Checked) {
        if (every)
            all->setCheckState(Qt::Checked);
    } else {
        all->setCheckState(Qt::Unchecked);
    }
}

void ztSceneSearch::selectChannelList(QListWidgetItem* item)
{
    checkAll(m_pListWidgetChannel, item);
}

void ztSceneSearch::selectGroupList(QListWidgetItem* item)
{
    checkAll(m_pListWidgetGroup, item);
}

// Collects the ticks of both tabs, checks the visible one and posts the request. Only the visible
// tab must have a tick, but ids ticked in the other one are sent as well.
void ztSceneSearch::onSearchClicked()
{
    const QString typeText = m_pComType->currentText();
    // The kind is told by comparing the translated text; whatever is neither of the two counts as
    // 0.
    const int objType = typeText == LoadStringFromID(1507) ? 1 : typeText == LoadStringFromID(1627) ? 2 : 0;
    // Ids and kinds run in parallel, one kind per id: channels 0 and 2 with kind 1 give [0, 2] and
    // [1, 1].
    auto checked = [objType](QListWidget* list, QJsonArray& ids, QJsonArray& kinds) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* it = list->item(i);
            if (it->type() != kCheckAll && it->checkState() == Qt::Checked) {
                ids.append(it->type());
                kinds.append(objType);
            }
        }
    };
    QJsonArray channels, chnKinds, groups, grpKinds;
    checked(m_pListWidgetChannel, channels, chnKinds);
    if (!m_pCurDevice) {
        Msg().warning(LoadStringFromID(485));
        return;
    }
    if (tabWidget->currentIndex() == 0 && channels.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    checked(m_pListWidgetGroup, groups, grpKinds);
    if (tabWidget->currentIndex() == 1 && groups.isEmpty()) {
        Msg().warning(LoadStringFromID(196));
        return;
    }
    const QDate date = m_pDateTimeEdit->date();
    static const char* const kKinds[] = {"Day", "Week", "Month", "Year"};
    // A chooser without a selection has index -1, which the bound turns into a day.
    const int kind = qBound(0, m_pComDate->currentIndex(), 3);
    m_nReportKind = kind;
    // The hours are those of the chosen date, and a month gives 28 to 31. Together with the kind
    // and the date, this count later sets the bounds of the reply and limits the averages.
    m_nBucketCount = kind == 0 ? int(statisticsDayHours(date).size()) : kind == 1 ? 7 : kind == 2 ? date.daysInMonth() : 12;
    m_strDate = date.toString(QStringLiteral("yyyy-MM-dd"));
    const QJsonObject data{{"Channels", channels},
                           {"Groups", groups},
                           {"ReportType", QLatin1String(kKinds[kind])},
                           {"Date", m_strDate},
                           {"ChnObjType", chnKinds},
                           {"GrpObjType", grpKinds}};
    if (!m_pCurDevice->m_pHttp)
        return;
    m_pCurDevice->m_pHttp->postAPI(QLatin1String(ZtAiRequests::SceneSearch.path), QJsonObject{{"data", data}},
                                   ZtAiRequests::SceneSearch.index, 20, -1);
    emit startWaitsig(this);
}

// Empties the pies, the charts and the lists used for the export. The maps, the chooser and the
// table are left alone, so a caller that drops the whole result must clear those itself.
void ztSceneSearch::clearResult()
{
    for (ztHollowPieChart* pie : {m_pWidEnter, m_pWidExit, m_pWidInside})
        pie->clear();
    m_pBarChart->removeAllSeries();
    m_pLineChart->removeAllSeries();
    m_pBarAxisX->setBuckets({});
    m_pLineAxisX->setBuckets({});
    for (ZtCountAxis* y : {m_pBarAxisY, m_pLineAxisY})
        y->setScale(1, 2);
    m_listEnter.clear();
    m_listExit.clear();
    m_listStay.clear();
    m_listRead.clear();
}

void ztSceneSearch::searchFailed()
{
    clearResult();
    // The maps are emptied before the chooser, because clearing the chooser can run the drawing
    // slot, which must then find no buckets.
    m_mapChannelNum.clear();
    m_mapGroupNum.clear();
    m_bucketsRead.clear();
    m_pComSelect->clear();
    // A chooser that was already empty sends no signal when cleared, so rows that are still there
    // are removed here.
    if (m_pModel)
        m_pModel->setRowCount(0);
}

// Spreads a statistics reply over the page. The visible tab picks the list, the id key, the labels
// and the map to fill. The other map is emptied too, since setCurChart() takes the channel map
// whenever it holds anything.
void ztSceneSearch::analyseSearchCCScenario(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    const bool channelTab = tabWidget->currentIndex() == 0;
    const QString prefix = LoadStringFromID(channelTab ? 1573 : 1648);
    const QString caption = LoadStringFromID(channelTab ? 808 : 1034);
    // Bounded where read: the entries asked for (a recorder has at most
    // kSceneMaxEntries channels or groups) and the buckets of the period
    // asked (a day: 24 wall-clock hours, or its 25 elapsed ones).
    const int period = m_nBucketCount > 0 ? m_nBucketCount : kMaxBuckets;
    // On a 23-hour day up to 24 buckets are taken and a part of 23 counts as whole; on a 25-hour
    // day up to 25 are taken and a part of 24 counts as whole. A 30-day month uses 30 for both.
    const int bound = m_nReportKind == 0 ? qMax(24, period) : period;
    const SceneStatistics read =
        readSceneStatistics(reply, channelTab ? QStringLiteral("Channels") : QStringLiteral("Groups"),
                            channelTab ? QStringLiteral("ChnId") : QStringLiteral("GroupId"), bound,
                            m_nReportKind == 0 ? qMin(24, period) : period);
    m_mapChannelNum.clear();
    m_mapGroupNum.clear();
    m_bucketsRead.clear();
    // Cleared after the maps: if this triggers a redraw, setCurChart() finds nothing and empties
    // the charts, the table and the export lists.
    m_pComSelect->clear();
    m_pLabSelect->setText(caption);
    for (ztHollowPieChart* pie : {m_pWidEnter, m_pWidExit, m_pWidInside})
        pie->m_strPrefix = caption;
    if (read.refused) {
        // A refusal is not "nothing found": no figure stands, and it is said.
        clearResult();
        Msg().error(LoadStringFromID(kTextRefused));
        return;
    }
    QMap<quint64, QList<SceneBucket>>& target = channelTab ? m_mapChannelNum : m_mapGroupNum;
    QMap<quint64, double> enter, exit, stay;
    double enterTotal = 0, exitTotal = 0, stayTotal = 0;
    // The chooser draws its first entry as it is added: the buckets must be
    // stored before it.
    for (const SceneSeries& e : read.entries) {
        target.insert(e.id, e.buckets);
        // Only readable buckets count towards averages: 24 sent with 2 unread give 22.
        m_bucketsRead.insert(e.id, int(e.buckets.size()) - e.unread());
    }
    for (const SceneSeries& e : read.entries) {
        double in = 0, out = 0, inside = 0;
        for (const SceneBucket& b : e.buckets) {
            in += double(b.enter);
            out += double(b.exit);
            inside += double(b.stay);
        }
        enter[e.id] = in;
        exit[e.id] = out;
        // Stay is shown as an average per bucket, enter and exit as sums. In a finished period of
        // three buckets, stays of 4, 6 and 8 give 6, while enters of 4, 6 and 8 give 18.
        stay[e.id] = setAverage(inside, averagedBuckets(e.id));
        enterTotal += in;
        exitTotal += out;
        stayTotal += stay[e.id];
    }
    // Ids start at 0 and labels at 1; curChartChnChange() takes the 1 off again.
    for (const SceneSeries& e : read.entries)
        m_pComSelect->addItem(prefix + QString::number(e.id + 1), e.id);
    if (read.entriesLeft + read.bucketsLeft > 0)
        Msg().warning(LoadStringFromID(kTextLeftOut).arg(read.entriesLeft).arg(read.bucketsLeft));
    if (read.unread > 0)
        Msg().warning(LoadStringFromID(kTextUnread).arg(read.unread));
    // Nothing found: no figure of the search before may stand for this one.
    if (read.entries.isEmpty()) {
        // Clearing the chooser reaches the charts and the table at most, so the pies would still
        // hold the earlier figures without this call.
        clearResult();
        return;
    }
    m_pWidEnter->setData(enter, enterTotal, true);
    m_pWidExit->setData(exit, exitTotal, true);
    m_pWidInside->setData(stay, stayTotal, true);
}

int ztSceneSearch::averagedBuckets(quint64 id) const
{
    // One rule for every average of the page: the buckets the device sent
    // that could be read, no more than the period has.
    const int read = m_bucketsRead.value(id);
    // With 24 readable wall-clock hours on a 23-hour day this gives 23. When no period is stored,
    // the number read stands alone.
    return m_nBucketCount > 0 ? qMin(read, m_nBucketCount) : read;
}

// Divides a sum by the number of buckets it covers. For a period that contains today this is the
// number begun so far, and the buckets argument is not used; for any other period it is that
// argument, or no division when it is 0. A sum of 60 for the current year, seen in March, gives
// 20.
double ztSceneSearch::setAverage(double value, int buckets) const
{
    if (value == 0)
        return 0;
    const QDateTime now = ZtClock::now();
    const QDate today = now.date();
    const QDate searched = QDate::fromString(m_strDate, QStringLiteral("yyyy-MM-dd"));
    // A period still running counts the buckets begun so far.
    switch (m_nReportKind) {
    case 0:
        if (searched == today) {
            // Elapsed hours, not the clock's: a day can have 23 or 25.
            const qint64 secs = today.startOfDay(Qt::LocalTime).secsTo(now);
            // Rounded up to the hours begun: at 10:20 on a day without a clock change, 37200
            // seconds give 11. The lower limit of 1 avoids a division by 0 at midnight.
            return value / qMax<qint64>(1, (secs + 3599) / 3600);
        }
        break;
    case 1:
        // Both dates are moved back to their Monday, so equal Mondays mean the same week, even
        // across the end of a year. On a Wednesday the sum is divided by 3.
        if (searched.isValid() && searched.addDays(1 - searched.dayOfWeek()) == today.addDays(1 - today.dayOfWeek()))
            return value / today.dayOfWeek();
        break;
    case 2:
        if (searched.isValid() && searched.year() == today.year() && searched.month() == today.month())
            return value / today.day();
        break;
    case 3:
        if (searched.isValid() && searched.year() == today.year())
            return value / today.month();
        break;
    default:
        break;
    }
    return buckets > 0 ? value / buckets : value;
}

// Replaces the sums of the pie that asks by averages, and its total by the sum of those averages.
// In a finished period of 24 read buckets, sums of 48 and 72 become 2 and 3 with a total of 5. The
// pie is found through sender(), so this has to be reached by the pie's signal.
void ztSceneSearch::setAverageData(QMap<quint64, double> map, double total)
{
    auto* pie = qobject_cast<ztHollowPieChart*>(sender());
    if (!pie || !(total > 0) || map.isEmpty())
        return;
    double sum = 0;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value() != 0)
            it.value() = setAverage(it.value(), averagedBuckets(it.key()));
        sum += it.value();
    }
    pie->setData(map, sum, false);
}

// Recovers the id from the label: the prefix is removed and 1 subtracted, so a label ending in 3
// gives id 2. This must stay in step with how analyseSearchCCScenario() builds the labels.
void ztSceneSearch::curChartChnChange(const QString& text)
{
    int number = 0;
    const QString channel = LoadStringFromID(1573);
    const QString group = LoadStringFromID(1648);
    // Any text contains the empty string, so an empty prefix is ruled out first. The empty text
    // sent after clearing the chooser matches neither prefix and leaves 0, which finds nothing in
    // the emptied maps.
    if (!channel.isEmpty() && text.contains(channel))
        number = QString(text).remove(channel).toInt() - 1;
    else if (!group.isEmpty() && text.contains(group))
        number = QString(text).remove(group).toInt() - 1;
    setCurChart(number);
}

void ztSceneSearch::setCurChart(int number)
{
    // A reply fills only one of the two maps, so the one with content tells which kind is shown.
    // An id that is not in it yields an empty list, which clears the charts.
    QList<SceneBucket> num;
    if (!m_mapChannelNum.isEmpty())
        num = m_mapChannelNum.value(quint64(number));
    else if (!m_mapGroupNum.isEmpty())
        num = m_mapGroupNum.value(quint64(number));
    // Every bucket keeps its place; one that could not be read stays empty.
    QList<qint64> enter, exit, stay;
    QList<bool> read;
    for (const SceneBucket& b : num) {
        enter.append(b.enter);
        exit.append(b.exit);
        stay.append(b.stay);
        read.append(b.read);
    }
    setCurChartData(enter, exit, stay, read);
}

// Redraws the table, bars and lines for one entry and keeps its lists for the export. The four
// lists run in parallel, one position per bucket, and the number of enter values sets the number
// of rows.
void ztSceneSearch::setCurChartData(QList<qint64> enter, QList<qint64> exit, QList<qint64> stay, QList<bool> read)
{
    // Buckets without a flag count as read.
    while (read.size() < enter.size())
        read.append(true);
    if (m_pModel) {
        // The view lets go of the model before it is deleted, and the pointer is reset because
        // searchFailed() tests it.
        tableView->setModel(nullptr);
        m_pModel->clear();
        delete m_pModel;
        m_pModel = nullptr;
    }
    if (enter.isEmpty()) {
        // No buckets: nothing of an earlier entry stays on the charts.
        m_pBarChart->removeAllSeries();
        // The pies are not touched, as they show all entries of the reply and not just the chosen
        // one.
        m_pLineChart->removeAllSeries();
        m_pBarAxisX->setBuckets({});
        m_pLineAxisX->setBuckets({});
        m_listEnter.clear();
        m_listExit.clear();
        m_listStay.clear();
        m_listRead.clear();
        return;
    }
    m_listEnter = enter;
    m_listExit = exit;
    m_listStay = stay;
    m_listRead = read;

    const int n = enter.size();
    m_pModel = new QStandardItemModel(this);
    m_pModel->setColumnCount(4);
    const int headers[] = {1345, 1649, 1650, 1685};
    for (int c = 0; c < 4; ++c)
        m_pModel->setHorizontalHeaderItem(c, new QStandardItem(LoadStringFromID(headers[c])));
    m_pModel->setRowCount(n);
    const QStringList labels = getTypeTime(n);
    auto cell = [this](int row, int column, const QString& text) {
        auto* item = new QStandardItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        m_pModel->setItem(row, column, item);
    };
    // Past the end of the labels value() gives an empty string, so such a row gets an empty time
    // cell.
    for (int k = 0; k < n; ++k)
        cell(k, 0, labels.value(k));

    auto* enterSet = new QBarSet(QString());
    auto* staySet = new QBarSet(QString());
    auto* exitSet = new QBarSet(QString());
    auto* enterLine = new QLineSeries();
    auto* stayLine = new QLineSeries();
    auto* exitLine = new QLineSeries();
    enterSet->setColor(kEnterColour);
    staySet->setColor(kStayColour);
    exitSet->setColor(kExitColour);
    QStringList categories;
    // Taken over all three series, so that they share one scale.
    qint64 largest = 0;
    auto fill = [&](const QList<qint64>& values, QBarSet* set, QLineSeries* line, int column, bool addCategories) {
        for (int k = 0; k < values.size(); ++k) {
            // An unread bucket adds a bar of 0, because bars are matched to their categories by
            // position, but no line point and an empty cell. Enter counts of 3, unread and 5 give
            // bars 3, 0, 5 and line points at 0 and 2 only.
            const bool known = read.value(k, true);
            const qint64 v = known ? values.at(k) : 0;
            set->append(qreal(v));
            if (known)
                line->append(k, qreal(v));
            if (k < n)
                cell(k, column, known ? QString::number(v) : QString());
            if (addCategories)
                categories.append(QString::number(k + 1));
            largest = qMax(largest, v);
        }
    };
    // The column numbers follow the headers above. Only the first call makes the categories, 1 to
    // n, which serve all three series.
    fill(enter, enterSet, enterLine, 1, true);
    fill(stay, staySet, stayLine, 2, false);
    fill(exit, exitSet, exitLine, 3, false);
    qint64 max = 0;
    int ticks = 0;
    computeOrdinate(largest, max, ticks);

    for (QBarSet* set : {enterSet, staySet, exitSet})
        set->setLabelColor(Qt::black);
    // The series takes ownership of the sets, and the chart of the series, so removeAllSeries()
    // also deletes what was drawn for the entry before.
    auto* bars = new QBarSeries();
    bars->append(enterSet);
    bars->append(staySet);
    bars->append(exitSet);
    bars->setLabelsVisible(true);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    m_pBarChart->removeAllSeries();
    m_pBarAxisY->setScale(qreal(max), ticks);
    m_pBarAxisX->setBuckets(categories);
    // The series is added before its axes are attached, since a series outside a chart cannot take
    // an axis. The lines below keep the same order.
    m_pBarChart->addSeries(bars);
    bars->attachAxis(m_pBarAxisX);
    bars->attachAxis(m_pBarAxisY);

    m_pLineAxisY->setScale(qreal(max), ticks);
    m_pLineAxisX->setBuckets(categories);
    m_pLineChart->removeAllSeries();
    for (QLineSeries* line : {enterLine, stayLine, exitLine}) {
        line->setPointsVisible(true);
        line->setPointLabelsVisible(true);
        line->setPointLabelsColor(Qt::black);
        line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        m_pLineChart->addSeries(line);
        line->attachAxis(m_pLineAxisX);
        line->attachAxis(m_pLineAxisY);
    }
    // The header sections are made anew with the new model, so the column widths have to be set
    // again.
    tableView->setModel(m_pModel);
    setColumnWidths();
}

// Tells whether the buckets are elapsed hours of a day on which the clocks change. On a 25-hour
// day 25 buckets are, while 24 are read as wall-clock hours. An ordinary day gives false, because
// both readings agree there.
bool ztSceneSearch::elapsedHours(int buckets) const
{
    const QDate date = QDate::fromString(m_strDate, QStringLiteral("yyyy-MM-dd"));
    if (m_nReportKind != 0 || !date.isValid())
        return false;
    const int hours = int(statisticsDayHours(date).size());
    return hours != 24 && buckets == hours;
}

QList<QDateTime> ztSceneSearch::bucketTimes(int buckets) const
{
    // Wall-clock readings (in UTC, so that no zone moves them) of the
    // buckets' starts; invalid past the period's end.
    QList<QDateTime> out;
    const QDate date = QDate::fromString(m_strDate, QStringLiteral("yyyy-MM-dd"));
    if (buckets <= 0 || !date.isValid())
        return out;
    auto wall = [](const QDate& d, const QTime& t) { return QDateTime(d, t, Qt::UTC); };
    switch (m_nReportKind) {
    case 0:
        // A device sends a day as 24 wall-clock hours, even where the clocks
        // change; 23 or 25 buckets are the day's elapsed hours.
        if (elapsedHours(buckets)) {
            for (const QDateTime& h : statisticsDayHours(date))
                out << wall(h.date(), h.time());
        } else {
            for (int h = 0; h < 24; ++h)
                out << wall(date, QTime(h, 0));
        }
        break;
    case 1:
        // Monday to Sunday of the week around the date: for Wednesday the 15th, d = 1 gives the
        // 13th and d = 7 the 19th.
        for (int d = 1; d <= 7; ++d)
            out << wall(date.addDays(d - date.dayOfWeek()), QTime(0, 0));
        break;
    case 2:
        for (int d = 1; d <= date.daysInMonth(); ++d)
            out << wall(QDate(date.year(), date.month(), d), QTime(0, 0));
        break;
    case 3:
        for (int m = 1; m <= 12; ++m)
            out << wall(QDate(date.year(), m, 1), QTime(0, 0));
        break;
    default:
        return out;
    }
    // Padded and then cut, so the result has exactly one entry per bucket: 10 buckets of a day
    // give its first 10 hours, and 26 wall-clock buckets end in two invalid times.
    while (out.size() < buckets)
        out << QDateTime();
    return out.mid(0, buckets);
}

QStringList ztSceneSearch::getTypeTime(int buckets) const
{
    // Labels of the period asked, whatever the device sent.
    QStringList out;
    const QDate date = QDate::fromString(m_strDate, QStringLiteral("yyyy-MM-dd"));
    if (buckets <= 0 || !date.isValid())
        return out;
    if (elapsedHours(buckets))
        return statisticsHourLabels(statisticsDayHours(date), QStringLiteral("yyyy-MM-dd H:00"));
    static const char* const kFormats[] = {"yyyy-MM-dd H:00", "yyyy-MM-dd", "yyyy-MM-dd", "yyyy-MM"};
    // Keeps the index into the format table in range.
    if (m_nReportKind < 0 || m_nReportKind > 3)
        return out;
    // Invalid times become empty labels, so labels and rows still match one to one.
    for (const QDateTime& t : bucketTimes(buckets))
        out << (t.isValid() ? t.toString(QLatin1String(kFormats[m_nReportKind])) : QString());
    return out;
}

// Picks the top and the tick count of the count axis so that ticks fall on round steps with room
// above the largest value. Large values are first cut down by tens and the result scaled up again.
// 250 becomes 25 with a scale of 10; that takes 7 steps of 5, so the axis ends at 350 with 8
// ticks, 50 apart.
void ztSceneSearch::computeOrdinate(qint64 value, qint64& max, int& ticks)
{
    int e = 0;
    qint64 v = value;
    if (value >= 101) {
        qint64 p = 0;
        // Stops once the number before the cut was 1009 or less, which leaves 10 to 100 for the
        // steps below: 1009 becomes 100 in one cut, 1010 becomes 101 and then 10 in two.
        do {
            p = v;
            v = v / 10;
            ++e;
        } while (p > 1009);
    }
    qint64 scale = 1;
    for (int i = 0; i < e; ++i)
        scale *= 10;
    if (v >= 1 && v <= 20) {
        // Steps of 2: a value of 7 gives 5 steps, up to 10.
        ticks = int(v / 2 + 2);
        max = (2 * (v / 2) + 4) * scale;
    } else if (v >= 21 && v <= 50) {
        ticks = int(v / 5 + 2);
        max = 5 * ticks * scale;
    } else if (v >= 51 && v <= 100) {
        // Steps of 10: a value of 73 gives 9 steps, up to 90.
        ticks = int(v / 10 + 2);
        max = 10 * ticks * scale;
    }
    // Up to here ticks held the number of steps; both ends of the axis carry a tick, which makes
    // one more.
    ticks = ticks + 1;
    if (max <= ticks)
        max = ticks;
}

void ztSceneSearch::setColumnWidths()
{
    // The last column is stretched and takes up the rounding: a width of 803 gives each column
    // 200, and the 3 left over go to the last.
    const int quarter = tableView->width() / 4;
    for (int c = 0; c < 4; ++c)
        tableView->setColumnWidth(c, quarter);
}

void ztSceneSearch::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setColumnWidths();
}

void ztSceneSearch::onExportClicked()
{
    const QString chosen = ztStatisticsTab::chooseExportFile();
    if (!chosen.isEmpty())
        exportTo(chosen);
}

// Writes the entry now drawn, not the whole reply, from the lists stored when it was drawn. After
// a cleared result these are empty and the workbook holds the header row alone.
bool ztSceneSearch::exportTo(const QString& chosen)
{
    const QString path = ZtXlsxDocument::exportPath(chosen);
    ZtXlsxDocument doc;
    const int headers[] = {1345, 1649, 1650, 1685};
    for (int c = 0; c < 4; ++c)
        doc.write(1, c + 1, LoadStringFromID(headers[c]));
    // Times as the spreadsheet's own, shown as the page shows them; a
    // bucket that could not be read stays empty in its row.
    static const char* const kFormats[] = {"yyyy-mm-dd h:mm", "yyyy-mm-dd", "yyyy-mm-dd", "yyyy-mm"};
    const char* format = kFormats[qBound(0, m_nReportKind, 3)];
    const QList<QDateTime> times = bucketTimes(m_listEnter.size());
    for (int k = 0; k < times.size(); ++k) {
        // Row 1 holds the headers, so bucket 0 goes to row 2.
        doc.writeDateTime(k + 2, 1, times.at(k), format);
        if (!m_listRead.value(k, true))
            continue;
        // A double holds whole numbers exactly up to 2 to the power of 53.
        doc.writeNumber(k + 2, 2, double(m_listEnter.value(k)));
        doc.writeNumber(k + 2, 3, double(m_listStay.value(k)));
        doc.writeNumber(k + 2, 4, double(m_listExit.value(k)));
    }
    return ztStatisticsTab::saveWorkbook(doc, path);
}
