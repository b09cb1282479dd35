/*
 * Turns device alarm reports into table rows, pairs an alarm's begin with its end and starts the
 * linked actions: recording, snapshot, popup and sound. A report enters through addAlarm, becomes
 * a shared item, is matched by channel and type against m_active, goes through runLinkage and is
 * then appended to m_items, from which the Qt model's rows are built. Rows carry only the item's
 * bare address, so a row has to go before its item does. Snapshots are taken by runCaptures on a
 * worker thread, which shares m_captures with the table under m_captureMutex and returns results
 * by queued call. Timers end recordings, advance the sound queue and close alarms whose end was
 * not reported.
 */
#include "alarm_tablemodel.h"

#include "alarmdownloadrec.h"
#include "ztappsettings.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "filesearch.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "sound/alarmsoundplayer.h"
#include "ztchannelalarm.h"
#include "ztclock.h"
#include "ztdevbase.h"
#include "ztfileworker.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocalrecordfileinfo.h"
#include "zttimescale.h"
#include "ztalarmlogtable.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztlog.h"
#include "ztremotelogobj.h"
#include "zttreemodel.h"

#include <QBrush>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardItemModel>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// Alarm texts by type: begin, end, and the one text on a camera (0: as
// other devices).
struct AlarmTexts {
    int type, begin, end, camera;
};
// Only types 5, 6, 7, 10, 11 and 12 have a camera text, and that text also makes such a report
// count as begun on a camera. A type added here with a nonzero last column therefore loses its end
// reports on cameras.
const AlarmTexts kTexts[] = {
    {0, 147, 149, 0},     {1, 115, 116, 0},     {2, 308, 310, 0},     {5, 188, 187, 186},
    {6, 122, 121, 120},   {7, 252, 251, 250},   {8, 192, 191, 0},     {9, 1241, 1242, 0},
    {10, 181, 180, 179},  {11, 85, 84, 83},     {12, 35, 34, 33},     {13, 298, 297, 0},
    {14, 259, 258, 0},    {16, 1903, 1904, 0},  {17, 1901, 1902, 0},
};

// Returns null for a type without a row, such as 4, so callers test the result before reading a
// text number.
const AlarmTexts* textsOf(int type)
{
    for (const AlarmTexts& t : kTexts)
        if (t.type == type)
            return &t;
    return nullptr;
}

// Compares the raw type, not the folded one from alarmType: type 5 still gets a log entry although
// the filter treats it as part of the smart family.
bool isLoggedType(int type)
{
    return type != ALARM_SMART;
}

// Both madeMs and the sweep's current time come from here, so their difference is the age of an
// alarm.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Kept apart from the holder so that it can still be read after the holder's destructor has run;
// getATModel and existingATModel test it before they touch the holder.
std::atomic<bool> s_tableGone{false};

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Gives null when the channel, its device or the device's facade is missing, so one test of the
// result covers all three.
devBase* facadeOf(ztChannelData* channel)
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    return d ? d->facade() : nullptr;
}

} // namespace

// --- alarm_modelitem -----------------------------------------------------------

alarm_modelitem::alarm_modelitem(DeviceIteminfo* device, const AlarmCache& report, QObject* parent,
                                 ztChannelData* known)
    : QObject(parent)
{
    // The item listens to its own signal: whoever emits SendUpdataTab with a snapshot path stores
    // the path and redraws the row in one step.
    connect(this, &alarm_modelitem::SendUpdataTab, this, &alarm_modelitem::RecUpdataTab);
    devName = device ? device->m_Name : QString();
    deviceId = device ? device->m_ID : 0;
    type = report.type;
    channelNo = report.channelNo;
    // A JSON report describes the device, not a channel, so this branch returns before the channel
    // lookup and leaves channel and chName empty. Without a logInfo object the item is still valid
    // and begun, but has no time and no text.
    if (type == ALARM_JSON) {
        const QJsonDocument doc = QJsonDocument::fromJson(report.jsonText);
        const QJsonValue info = doc.isObject() ? doc.object().value(QStringLiteral("logInfo")) : QJsonValue();
        if (info.isObject()) {
            dateTime = QDateTime::currentDateTime();
            const QJsonObject o = info.toObject();
            const int main = o.value(QStringLiteral("MainType")).toInt();
            const int sub = o.value(QStringLiteral("SubType")).toInt();
            const int op = o.value(QStringLiteral("Operation")).toInt();
            // The device object's own record of a lost connection (main
            // type 6, operation 19) says so; the device's log table has no
            // operator's text for that code.
            content = main == 6 && sub == 0 && op == 19 ? LoadStringFromID(10471) : ZTRemoteLogObj::getOpert(op);
            // The main and sub types are tested before the operation. Main 0, sub 9, operation 19
            // gives 17, while main 6, sub 0, operation 19 gives 19; whatever matches none of the
            // tests stays 18.
            int logSub = 18;
            if (main == 0 && sub == 8)
                logSub = 16;
            else if (main == 0 && sub == 9)
                logSub = 17;
            else if (op == 19)
                logSub = 19;
            // This entry goes to the log straight from the constructor; logEntry, which addItem
            // hands to its caller for the channel alarms, is not filled in this branch.
            if (Model_ServiceLocator::zt_nLoginType == 0 && device)
                if (ZTLog* log = ZTLog::instance())
                    log->addAlarmLog_dev(device, ZTAlarmLog::AlarmSubType(logSub), dateTime, content);
        }
        begun = 1;
        return;
    }
    channel = known ? known : getChannel(device, report.channelNo);
    // A report whose channel cannot be found makes an invalid item with no time or text, so
    // callers test valid before they use anything else. ALARM_HDD is exempt because its text and
    // source need no channel.
    if (!channel && type != ALARM_HDD) {
        valid = false;
        return;
    }
    if (channel && type != ALARM_HDD)
        chName = channel->itemName();
    dateTime = ZTDevParamWrap::unpackDateTime(report.time);
    // Built for begins and ends alike; whether the entry is really passed on for writing is
    // decided in addItem.
    if (Model_ServiceLocator::zt_nLoginType == 0 && isLoggedType(type) && channel)
        if (ZTLog* log = ZTLog::instance())
            logEntry = log->chAlarm(type, channel, dateTime);

    // The report's status is not looked at for this type, so every such item is begun and has no
    // end text.
    if (type == ALARM_HDD) {
        content = LoadStringFromID(102);
        begun = 1;
        return;
    }
    const AlarmTexts* t = textsOf(type);
    if (!t)
        return; // type 4: no text
    // The camera text replaces both begin and end. Type 5 with status 0 gives text 186 and begun 1
    // on a camera, but text 187 and begun 0 on other devices. Type 13 has no camera text and
    // follows the status everywhere.
    if (device && device->isIPCDevice() && t->camera) {
        content = LoadStringFromID(t->camera);
        begun = 1;
        return;
    }
    // Another status than begin or end sets no text and counts as not begun.
    if (report.status == 1) {
        content = LoadStringFromID(t->begin);
        begun = 1;
    } else if (report.status == 0) {
        content = LoadStringFromID(t->end);
    }
}

AlarmItemPtr makeAlarmItem(DeviceIteminfo* device, const AlarmCache& report, ztChannelData* known)
{
    // The item gets no parent, since a parent would delete it behind the shared pointer's back.
    return AlarmItemPtr(new alarm_modelitem(device, report, nullptr, known), [](alarm_modelitem* item) {
        if (QThread::currentThread() == item->thread())
            delete item;
        else
            item->deleteLater();
    });
}

// Repeats the constructor's rules without building an item, so the two must change together. Type
// 5 gives true on a camera and false elsewhere; type 13 gives false on both.
bool alarm_modelitem::alwaysBegun(int type, bool camera)
{
    if (type == ALARM_HDD || type == ALARM_JSON)
        return true;
    const AlarmTexts* t = textsOf(type);
    return camera && t && t->camera;
}

// Used by the filter only through shown(); pairing, linkage and sounds work with the raw type, so
// the members of the family stay apart there.
int alarm_modelitem::alarmType() const
{
    switch (type) {
    case 4: case 5: case 6: case 7: case 10: case 11: case 12: return ALARM_SMART;
    default: return type;
    }
}

// The whole smart family shares text 111, so the content column is what tells its members apart. A
// type without a case leaves the cell empty.
QString alarm_modelitem::typeName(int type)
{
    switch (type) {
    case 0: return LoadStringFromID(148);
    case 1: return LoadStringFromID(105);
    case 2: return LoadStringFromID(308);
    case 3: return LoadStringFromID(102);
    case 4: case 5: case 6: case 7: case 10: case 11: case 12: return LoadStringFromID(111);
    case 8: return LoadStringFromID(190);
    case 9: return LoadStringFromID(309);
    case 13: return LoadStringFromID(296);
    case 14: return LoadStringFromID(257);
    case 15: return LoadStringFromID(60);
    case 16: return LoadStringFromID(1435);
    default: return QString();
    }
}

// Makes new cells on every call and owns none of them; the caller hands them to the model, which
// does.
QList<QStandardItem*> alarm_modelitem::toRowItems() const
{
    QVector<QStandardItem*> row(AlarmColumns, nullptr);
    auto* when = new QStandardItem(dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The address does not keep the item alive. It may be followed only while m_items still holds
    // the item.
    when->setData(QVariant::fromValue(quintptr(this)), ItemRole);
    row[AlarmColTime] = when;
    QString who = devName;
    if (type != ALARM_HDD && type != ALARM_JSON)
        who += QLatin1Char(' ') + chName;
    row[AlarmColSource] = new QStandardItem(who);
    row[AlarmColType] = new QStandardItem(typeName(type));
    row[AlarmColContent] = new QStandardItem(content);
    // Returns before the snapshot and recording cells are made; the cut to four columns also drops
    // the two null entries the row still has at that point.
    if (Model_ServiceLocator::zt_nLoginType != 0)
        return row.mid(0, AlarmColPicture).toList();
    const QBrush blue(Qt::blue);
    QStandardItem* pic;
    // An empty path has two meanings, separated by hasCapture: false means no snapshot result has
    // come, true with an empty path means the attempt ended without a picture.
    if (!hasCapture) {
        pic = new QStandardItem(LoadStringFromID(152));
    } else if (capturePath.isEmpty()) {
        pic = new QStandardItem(LoadStringFromID(1229));
    } else {
        pic = new QStandardItem(QFileInfo(capturePath).fileName());
        pic->setForeground(blue);
    }
    QStandardItem* rec;
    // A file name needs both hasRecord and a path. With hasRecord and recordDone but no path, the
    // recording was tried and failed, which processAlarmRecord marks that way; everything else
    // shows text 153.
    if (hasRecord && !recordPath.isEmpty()) {
        rec = new QStandardItem(QFileInfo(recordPath).fileName());
        rec->setForeground(blue);
    } else if (hasRecord && recordDone) {
        rec = new QStandardItem(LoadStringFromID(1267));
    } else {
        rec = new QStandardItem(LoadStringFromID(153));
    }
    row[AlarmColPicture] = pic;
    row[AlarmColRecord] = rec;
    for (QStandardItem* c : row)
        c->setEditable(false);
    return row.toList();
}

ztChannelData* alarm_modelitem::getChannel(DeviceIteminfo* device, quint64 channelNo)
{
    if (!device)
        return nullptr;
    QList<ztChannelData*> nodes;
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        device->getChsForDev(nodes, int(channelNo));
    } else if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        tree->getChsForDev(quint64(device->m_ID), nodes, int(channelNo));
    }
    // An exact match on device and channel number wins. If none matches, the first node the lookup
    // returned is used, so the result is not proof that the number fits.
    for (ztChannelData* c : nodes)
        if (c && c->m_deviceId == quint64(device->m_ID) && quint64(c->m_chNo) == channelNo)
            return c;
    return nodes.isEmpty() ? nullptr : nodes.first();
}

// An empty path is a result too: it records that the snapshot failed. During shutdown getATModel
// returns null and only the item's fields change.
void alarm_modelitem::RecUpdataTab(const QString& path)
{
    hasCapture = true;
    capturePath = path;
    if (alarm_tablemodel* t = alarm_tablemodel::getATModel())
        t->updateItemRow(this);
}

// A failure leaves hasRecord and recordPath as they were, so a name already shown in the row is
// not lost.
void alarm_modelitem::SetUpdataReordStatus(const QString& path, bool ok)
{
    if (ok) {
        hasRecord = true;
        recordPath = path;
    }
    recordDone = ok;
    if (alarm_tablemodel* t = alarm_tablemodel::getATModel())
        t->updateItemRow(this);
}

// --- alarm_tablemodel ----------------------------------------------------------

struct AlarmTableHolder {
    alarm_tablemodel* table = nullptr;
    ~AlarmTableHolder()
    {
        // Set before the delete, so a getATModel call made while the table is being torn down gets
        // null and neither the dying table nor a new one.
        s_tableGone = true;
        delete table;
        table = nullptr;
    }
};

namespace {
QMutex s_tableMutex;

// Made on first use, so it goes before the statics made earlier (the
// program's own among them), as a function's static does.
AlarmTableHolder& tableHolder()
{
    static AlarmTableHolder holder;
    return holder;
}
} // namespace

// The first caller's thread becomes the table's thread, where its timers fire and the snapshot
// results arrive.
alarm_tablemodel* alarm_tablemodel::getATModel()
{
    QMutexLocker lock(&s_tableMutex);
    if (s_tableGone)
        return nullptr;
    AlarmTableHolder& holder = tableHolder();
    // The table is built while the lock is held, and a QMutex is not recursive by default: nothing
    // the constructor runs may call getATModel or existingATModel, or it would deadlock.
    if (!holder.table)
        holder.table = new alarm_tablemodel();
    return holder.table;
}

// For callers that must not bring the table into being: gives null before its first use as well as
// after its end.
alarm_tablemodel* alarm_tablemodel::existingATModel()
{
    QMutexLocker lock(&s_tableMutex);
    return s_tableGone ? nullptr : tableHolder().table;
}

int alarm_tablemodel::staleAfterMs()
{
    return int(ZtTimeScale::ms(32000));
}

// Half the stale age, so an alarm left open is closed at an age between 32 and about 48 seconds
// before scaling: one begun just after a tick is nearly 32 seconds old at the second tick and goes
// at the third.
int alarm_tablemodel::sweepPeriodMs()
{
    return int(ZtTimeScale::ms(16000));
}

alarm_tablemodel::alarm_tablemodel()
{
    m_pModel = new QStandardItemModel(this);
    m_pSweep = new QTimer(this);
    m_pSweep->setInterval(sweepPeriodMs());
    connect(m_pSweep, &QTimer::timeout, this, &alarm_tablemodel::sweepStaleAlarms);
    m_pSweep->start();
    m_pCaptureWorker = new ZtFileWorker;
    m_pCaptureWorker->startWork(0, threadCallback(), false);
    // The static copy lets alarmPicWorker answer without a table; endLinkageThreads sets it back
    // to null.
    s_captureWorker = m_pCaptureWorker;
    // The table outlives the application; its timers and threads must not.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, [this] {
            delete m_pSweep;
            m_pSweep = nullptr;
            // The destructor calls this a second time. That works because the function nulls the
            // worker and empties the maps it has dealt with.
            endLinkageThreads();
        });
    Init();
}

alarm_tablemodel::~alarm_tablemodel()
{
    endLinkageThreads();
    m_active.clear();
    m_items.clear();
}

// Frees the linkage state without any call to a device, unlike stopAlarmProcess: streams and
// recordings are not stopped here. The worker is stopped and deleted first, because its task walks
// m_captures.
void alarm_tablemodel::endLinkageThreads()
{
    if (m_pCaptureWorker) {
        // Cleared before the worker is deleted, so alarmPicWorker does not hand out a pointer to a
        // deleted object.
        s_captureWorker = nullptr;
        m_pCaptureWorker->stop();
        delete m_pCaptureWorker;
        m_pCaptureWorker = nullptr;
    }
    {
        QMutexLocker lock(&m_captureMutex);
        m_captures.clear();
    }
    for (_AlarmProcess_s* p : qAsConst(m_process)) {
        delete p->recordTimer;
        delete p->popupTimer;
        delete p;
    }
    m_process.clear();
}

void alarm_tablemodel::Init()
{
    m_showTypes = {0, 1, 2, 4, 9, 3, 5, 13, 14, 8, 15, 16};
    refresh();
}

int alarm_tablemodel::columnCount() const
{
    return Model_ServiceLocator::zt_nLoginType == 0 ? AlarmColumns : AlarmColPicture;
}

// Needed after every clear() of the model, since QStandardItemModel::clear also removes the header
// items and columns.
void alarm_tablemodel::setHeaders()
{
    const int n = columnCount();
    m_pModel->setColumnCount(n);
    for (int c = 0; c < n; ++c) {
        auto* h = new QStandardItem(LoadStringFromID(kAlarmColumns[c].header));
        h->setData(int(Qt::AlignVCenter), Qt::TextAlignmentRole);
        m_pModel->setHorizontalHeaderItem(c, h);
    }
}

bool alarm_tablemodel::shown(const alarm_modelitem* item) const
{
    return m_showTypes.contains(item->alarmType());
}

// New rows go in at the top, so without a chosen sort column the newest alarm is first; with one,
// the sort moves the row to its place.
void alarm_tablemodel::insertRow(const alarm_modelitem* item)
{
    m_pModel->insertRow(0, item->toRowItems());
    applySort();
}

// A column outside the model means no sorting. The upper bound matters in device-login mode, where
// the table has four columns instead of six.
void alarm_tablemodel::applySort()
{
    if (m_nSortColumn >= 0 && m_nSortColumn < m_pModel->columnCount())
        m_pModel->sort(m_nSortColumn, m_eSortOrder);
}

void alarm_tablemodel::setSortOrder(int column, Qt::SortOrder order)
{
    // The header moves its mark by itself while the rows are rebuilt.
    if (m_bRebuilding)
        return;
    m_nSortColumn = column;
    m_eSortOrder = order;
    applySort();
}

// An item the filter hides has no row, and then nothing happens here; its new state appears when
// refresh next builds a row for it.
void alarm_tablemodel::updateItemRow(const alarm_modelitem* item)
{
    for (int r = 0; r < m_pModel->rowCount(); ++r) {
        if (itemOfRow(m_pModel, r) != item)
            continue;
        const QList<QStandardItem*> cells = item->toRowItems();
        // setItem deletes the cell it replaces. The new time cell carries the item's address
        // again, so the row can still be found afterwards.
        for (int c = 0; c < cells.size(); ++c)
            m_pModel->setItem(r, c, cells[c]);
        // Sorting may move the row, which makes r stale; the loop is therefore left right after
        // this.
        applySort();
        emit SetTableColumnWidth();
        return;
    }
}

// Walks m_items from oldest to newest and inserts at the top, which restores newest-first order.
// Sorting once at the end avoids a sort for each row, which insertRow would do.
void alarm_tablemodel::refresh()
{
    m_bRebuilding = true;
    m_pModel->clear();
    setHeaders();
    for (const AlarmItemPtr& item : m_items)
        if (shown(item.data()))
            m_pModel->insertRow(0, item->toRowItems());
    // A rebuild keeps the order the header shows.
    applySort();
    m_bRebuilding = false;
    emit rowsRebuilt();
}

void alarm_tablemodel::RefreshTable()
{
    refresh();
    emit SetTableColumnWidth();
}

// Types 3, 13, 14 and 15 are added whatever the caller chose: a choice of 1 alone shows 1, 3, 13,
// 14 and 15. A duplicate changes nothing, as the list is only searched with contains.
void alarm_tablemodel::setShowAlarmType(const QList<int>& types)
{
    m_showTypes = types;
    m_showTypes << 3 << 13 << 14 << 15;
    refresh();
}

// The address travels with the row, so this holds under any sort. The pointer does not own the
// item, and a row number outside the model gives null.
alarm_modelitem* alarm_tablemodel::itemOfRow(QStandardItemModel* model, int row)
{
    if (!model || row < 0 || row >= model->rowCount())
        return nullptr;
    QStandardItem* cell = model->item(row, AlarmColTime);
    return cell ? reinterpret_cast<alarm_modelitem*>(cell->data(alarm_modelitem::ItemRole).value<quintptr>())
                : nullptr;
}

// Must run before the append: the comparison with >= leaves room for one more, so a full list
// drops its oldest item and the append brings it back to exactly kMaxItems.
void alarm_tablemodel::enforceLimit()
{
    // The oldest item goes with its own row, wherever a sort or the filter
    // put it (hidden items count too, so the list stays bounded).
    while (m_items.size() >= kMaxItems) {
        // This local copy keeps the item alive until its row is gone, so no row points at a
        // deleted item in between.
        const AlarmItemPtr oldest = m_items.takeFirst();
        // Searched from the bottom, where the oldest row lies as long as no sort has moved it.
        for (int r = m_pModel->rowCount() - 1; r >= 0; --r) {
            if (itemOfRow(m_pModel, r) == oldest.data()) {
                m_pModel->removeRow(r);
                break;
            }
        }
    }
}

void alarm_tablemodel::appendItem(const AlarmItemPtr& item)
{
    m_items.append(item);
    if (shown(item.data()))
        insertRow(item.data());
}

// The first half of the key in m_active. sweepStaleAlarms turns it back into a channel by the same
// rule, a channel number in device-login mode and a node id otherwise, so both places must change
// together.
quint64 alarm_tablemodel::channelKey(ztChannelData* node) const
{
    return Model_ServiceLocator::zt_nLoginType == 1 ? quint64(node->m_chNo) : node->m_id;
}

void alarm_tablemodel::addAlarm(DeviceIteminfo* device, const AlarmCache& report, ztBatchedSql& log)
{
    addItem(device, report, &log, false);
}

// Decides from the open entry whether the report begins an alarm, repeats one or ends one.
// beginTime carries the answer onward: it is filled only when an entry is closed, and then tells
// the log step and the linkage that this is an end and when the alarm began.
void alarm_tablemodel::addItem(DeviceIteminfo* device, const AlarmCache& report, ztBatchedSql* log, bool sweepEnd)
{
    ztChannelData* node = alarm_modelitem::getChannel(device, report.channelNo);
    if (!node)
        return;
    AlarmItemPtr item = makeAlarmItem(device, report, node);
    if (!item->valid)
        return;
    // The raw type is part of the key, so types 5 and 6 on one channel open and close
    // independently although the filter treats them as one.
    const ActiveKey key(channelKey(node), report.type);
    auto it = m_active.find(key);
    QDateTime beginTime;
    if (sweepEnd) {
        // The sweep ends the alarm whatever kind it is: always-begun kinds
        // have no end text, so their entry just closes.
        if (it == m_active.end())
            return;
        beginTime = it->beginTime;
        m_active.erase(it);
        if (item->begun)
            return;
    } else if (it != m_active.end() && it->status == 1) {
        // A repeat adds no row and does not renew madeMs, so the age the sweep measures runs from
        // the first begin. Once the sweep has closed the entry, the next begin opens a new alarm.
        if (item->begun)
            return; // a repeat
        beginTime = it->beginTime;
        m_active.erase(it);
    } else if (it != m_active.end()) {
        // Another status: the item goes on, the entry stays.
    } else if (!item->begun) {
        return; // an end without a begin
    } else {
        ActiveAlarm a;
        a.status = item->begun;
        a.madeMs = nowMs();
        a.beginTime = item->dateTime;
        a.item = item;
        a.device = device;
        a.channelNo = report.channelNo;
        m_active.insert(key, a);
    }
    // The alarm is logged once, at its begin: the end that closes it (paired
    // or swept) would write the same text a second time.
    if (log && !beginTime.isValid())
        *log = item->logEntry;
    enforceLimit();
    // On false the item gets no row, but its entry in m_active stays, so the end that comes later
    // still finds its begin.
    if (!runLinkage(node, item, beginTime))
        return;
    // Appended after the linkage, so the row's first version already shows the recording's file
    // name that processAlarmRecord has set on the item.
    appendItem(item);
    if (item->channel)
        emit sendAlarmInfoForEmap(item.data(), item->channel->m_id);
}

// No pairing and no linkage: every valid report becomes an item of its own, and m_active is not
// touched.
void alarm_tablemodel::addCurDevJsonAlarm(DeviceIteminfo* device, const AlarmCache& report)
{
    AlarmItemPtr item = makeAlarmItem(device, report);
    if (!item->valid)
        return;
    enforceLimit();
    appendItem(item);
}

// Ends overdue alarms by sending a made-up end report through addItem, so they get the same end
// row, sound and download as an end the device reported.
void alarm_tablemodel::sweepStaleAlarms()
{
    const qint64 now = nowMs();
    // Iterates over a copy because addItem erases the entry it closes from m_active, which would
    // invalidate an iterator into that map.
    const QMap<ActiveKey, ActiveAlarm> copy = m_active;
    QVector<ztBatchedSql> logs;
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        if (now - it->madeMs < staleAfterMs())
            continue;
        ztChannelData* node = nullptr;
        DeviceIteminfo* device = nullptr;
        // The key's first half is a channel number in this mode and a node id in the other;
        // reading it the wrong way would end the alarm on another channel.
        if (Model_ServiceLocator::zt_nLoginType == 1) {
            device = Model_ServiceLocator::getDevForDevLogin();
            if (device) {
                QList<ztChannelData*> chs;
                device->getChsForDev(chs, int(it.key().first));
                node = chs.isEmpty() ? nullptr : chs.first();
            }
        } else if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
            node = tree->getChForID(it.key().first);
            device = node ? node->getDevice() : nullptr;
        }
        if (!node || !device) {
            // Its channel is gone: nothing can end it later either.
            m_active.remove(it.key());
            continue;
        }
        // Status 0 selects the end text and leaves begun at 0 for kinds that can end. The time is
        // the client's current one, packed in the form the constructor unpacks.
        AlarmCache end;
        end.type = it.key().second;
        end.channelNo = quint64(node->m_chNo);
        end.status = 0;
        end.time = ZTDevParamWrap::packDateTime(QDateTime::currentDateTime());
        ztBatchedSql log;
        addItem(device, end, &log, true);
        if (!log.sql.isEmpty())
            logs.append(log);
    }
    if (!logs.isEmpty() && Model_ServiceLocator::zt_nLoginType == 0) {
        ZTAlarmLogTable writer;
        writer.addAlarmLog(logs);
    }
}

void alarm_tablemodel::clearList()
{
    // A running snapshot keeps its own item, so nothing here waits for it.
    waiteCapture(nullptr, true);
    // The rows go before the items whose addresses they carry. The open entries in m_active are
    // kept, so an alarm in progress can still be closed by its end.
    m_pModel->clear();
    m_items.clear();
    // Brings back the headers the clear removed; with m_items empty it adds no rows.
    refresh();
    emit clearAllAlarmForEmap();
}

void alarm_tablemodel::processDelRealDev(DeviceIteminfo* device, bool keepVideo)
{
    if (!device)
        return;
    const qint64 id = device->m_ID;
    // Snapshots hold the device's facade while they run (a device that went
    // first gives them no picture): nothing waits for them here. Snapshots
    // not begun are dropped.
    m_leavingDevices.insert(device);
    waiteCapture(device, false);
    for (auto it = m_process.begin(); it != m_process.end();) {
        if (it.value()->device == device) {
            // This frees the entry but leaves it in the map, so the erase has to follow at once.
            stopAlarmProcess(it.key(), it.value(), keepVideo);
            it = m_process.erase(it);
        } else {
            ++it;
        }
    }
    m_leavingDevices.remove(device);
    if (alarmDownloadRec* downloads = alarmDownloadRec::getAlarmDownLoad())
        downloads->StopAlarmRecordForDelDev(device);
    // With the entries gone, neither a late end nor the sweep can act on the device's alarms any
    // more.
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it->device == device)
            it = m_active.erase(it);
        else
            ++it;
    }
    // With keepVideo the items keep their channel pointer; otherwise it is cleared, while the rows
    // and the texts already stored in the items remain.
    if (!keepVideo)
        for (const AlarmItemPtr& item : m_items)
            if (item->deviceId == id)
                item->channel = nullptr;
}

void alarm_tablemodel::processDelGroupChannel(ztChannelData* channel)
{
    if (!channel)
        return;
    // take removes the entry from the map before it is freed, so no lookup made during the stop
    // can find it.
    if (_AlarmProcess_s* p = m_process.take(channel))
        stopAlarmProcess(channel, p, false);
    if (alarmDownloadRec* downloads = alarmDownloadRec::getAlarmDownLoad())
        downloads->StopAlarmRecordForDelChannel(channel);
    // A running snapshot uses nothing of the channel: it ends on its own.
    waiteforChnCapture(channel);
}

// --- linkage ---------------------------------------------------------------

ZtFileWorker* alarm_tablemodel::s_captureWorker = nullptr;

ZtFileWorker* alarm_tablemodel::alarmPicWorker()
{
    return s_captureWorker;
}

void alarm_tablemodel::StopAlarmPic()
{
    // Set first, so processAlarmCapture queues nothing new between the dropping of the waiting
    // snapshots and the stop of the worker.
    m_bCaptureStopped = true;
    waiteCapture(nullptr, true);
    if (m_pCaptureWorker)
        m_pCaptureWorker->stopWork();
}

int alarm_tablemodel::recordLengthMs()
{
    return int(ZtTimeScale::ms(30005));
}

// Smart types share the one ALARM_SMART entry and have a bit each in it: type 10 uses bit 3, so
// IntelligentBit must contain 8. Types 4 and 5 share bit 0. Types such as 3, 9 or 13 have no
// linkage and give null.
ZTChannelAlarmConfig* alarm_tablemodel::linkageFor(quint64 channelId, int type)
{
    int bit = -1;
    switch (type) {
    case 0: case 1: case 2: case 8: case 17: return ztChannelAlarm::find(channelId, type);
    case 4: case 5: bit = 0; break;
    case 6: bit = 1; break;
    case 7: bit = 2; break;
    case 10: bit = 3; break;
    case 11: bit = 4; break;
    case 12: bit = 5; break;
    default: return nullptr;
    }
    ZTChannelAlarmConfig* entry = ztChannelAlarm::find(channelId, ALARM_SMART);
    return entry && (entry->IntelligentBit & (1 << bit)) ? entry : nullptr;
}

// The result says only whether the item may be shown, not whether an action succeeded. A begin
// starts the linked actions, an end asks for the download and the end of the sound.
bool alarm_tablemodel::runLinkage(ztChannelData* channel, const AlarmItemPtr& item, const QDateTime& beginTime)
{
    // startShown is asked until it first says yes; after that the flag stays set and the call is
    // skipped.
    if (!m_bStarted && startShown())
        m_bStarted = true;
    ZTChannelAlarmConfig* entry = linkageFor(channel->m_id, item->type);
    // In device-login mode every alarm sounds, linked or not.
    if (Model_ServiceLocator::zt_nLoginType == 1)
        emitAlarmSound(item, item->begun == 1);
    if (!entry)
        return true;
    if (item->begun != 1) {
        // Needs the time of the begin, so an end that closed no entry downloads nothing. The range
        // starts 10 seconds early: begun at 12:00:30 and ended at 12:01:00, the call gets 12:00:20
        // and 12:01:00.
        if (entry->TriggerRecord && deviceRecords(channel) && beginTime.isValid())
            if (alarmDownloadRec* downloads = alarmDownloadRec::getAlarmDownLoad())
                downloads->startDownload(channel, beginTime.addSecs(-10), item->dateTime, *item);
        if (entry->TriggerSound)
            emitAlarmSound(item, false);
        return true;
    }
    // While processDelRealDev is stopping the device, a new begin still gets its row but must not
    // open a stream or a process entry for it.
    if (m_leavingDevices.contains(channel->getDevice()))
        return true;
    _AlarmProcess_s* p = processOf(channel);
    // Under the device-recording edition the device's own recording is
    // downloaded at the end instead.
    if (entry->TriggerRecord && !deviceRecords(channel))
        processAlarmRecord(channel, p, item.data());
    if (entry->TriggerCapture)
        processAlarmCapture(channel, item);
    DevMsgDistributor* distributor = Model_ServiceLocator::getMsgDistributor();
    // Comes after the recording and the snapshot, so both may already be under way when the item
    // is kept out of the table here.
    if (entry->TriggerPopup && distributor && distributor->alarmPopupSwitch()) {
        // Before start-up has finished the alarm is not shown at all.
        if (!m_bStarted)
            return false;
        processAlarmPopup(channel, p, item.data());
    }
    if (entry->TriggerSound)
        emitAlarmSound(item, true);
    return true;
}

// Chooses between two ways to a recording: false lets the client record at the begin, true leaves
// it to the download at the end. runLinkage asks on both occasions, so an alarm normally gets one
// of them, not both.
bool alarm_tablemodel::deviceRecords(ztChannelData* channel)
{
    ZTAppSettings* s = ZTAppSettings::instance();
    if (!s || !s->m_bDeviceAlarmRecord || !channel)
        return false;
    DeviceIteminfo* device = channel->getDevice();
    // -1, a channel the device does not list, counts as recording.
    return device && device->m_pParamWrap && device->m_pParamWrap->getRecordState(int(channel->m_chNo)) != 0;
}

QString alarm_tablemodel::soundFileOfType(int type)
{
    ZTAppSettings* s = ZTAppSettings::instance();
    if (!s)
        return QString();
    switch (type) {
    case 1: return s->soundAlarmInput.value();
    case 2: return s->soundVideoLoss.value();
    case 5: return s->soundPerimeter.value();
    case 6: return s->soundLineCrossing.value();
    case 7: return s->soundStationary.value();
    case 8: return s->soundPir.value();
    case 10: return s->soundPedestrian.value();
    case 11: return s->soundFace.value();
    case 12: return s->soundCrossCounting.value();
    case 16: return s->soundPerson.value();
    case 17: return s->soundOffline.value();
    default: return s->soundMotion.value(); // 0 and the kinds without a sound of their own
    }
}

void alarm_tablemodel::emitAlarmSound(const AlarmItemPtr& item, bool begin)
{
    if (!item || !ZTAppSettings::instance())
        return;
    // Begin and end are separate items, so they are matched by type and channel rather than by
    // pointer.
    auto sameAlarm = [&](const AlarmItemPtr& other) {
        return other && other->type == item->type && other->channel == item->channel;
    };
    if (!begin) {
        if (sameAlarm(m_curSound.item)) {
            // A sound already playing plays on; the queue moves on.
            if (m_curSound.sound)
                m_leftSounds.append(m_curSound.sound);
            // Emptied before the call because setnextSound leaves m_curSound alone when the queue
            // is empty; the ended alarm would otherwise stay current and hold back later sounds.
            m_curSound = SoundEntry();
            setnextSound();
            return;
        }
        // Only the first match is removed, so one end cancels one waiting begin.
        for (int i = 0; i < m_soundQueue.size(); ++i)
            if (sameAlarm(m_soundQueue[i].item)) {
                m_soundQueue.removeAt(i);
                break;
            }
        return;
    }
    m_soundQueue.append({soundFileOfType(item->type), item, nullptr});
    // With a sound current the new one just waits; soundTick or the end of the current alarm moves
    // the queue on.
    if (!m_curSound.item)
        setnextSound();
}

void alarm_tablemodel::setnextSound()
{
    if (m_soundQueue.isEmpty())
        return;
    // The entry becomes current even if no sound is started for it, because sounds are switched
    // off or the type has no file; its sound pointer then stays null.
    m_curSound = m_soundQueue.takeFirst();
    ZTAppSettings* s = ZTAppSettings::instance();
    if (s && s->alarmSound.value() && !m_curSound.file.isEmpty())
        m_curSound.sound = startAlarmSound(m_curSound.file, this);
    if (!m_pSoundTimer) {
        m_pSoundTimer = new QTimer(this);
        m_pSoundTimer->setInterval(int(ZtTimeScale::ms(1000)));
        connect(m_pSoundTimer, &QTimer::timeout, this, &alarm_tablemodel::soundTick);
    }
    m_pSoundTimer->start();
}

// Polls for finished sounds instead of waiting for a signal. The timer stops only when nothing is
// current and no left-over sound is still playing, since those are deleted here.
void alarm_tablemodel::soundTick()
{
    // Runs backwards because removeAt shifts the entries behind the removed one.
    for (int i = m_leftSounds.size() - 1; i >= 0; --i)
        if (alarmSoundFinished(m_leftSounds[i])) {
            if (m_leftSounds[i])
                m_leftSounds[i]->deleteLater();
            m_leftSounds.removeAt(i);
        }
    if (!m_curSound.item) {
        if (m_leftSounds.isEmpty())
            m_pSoundTimer->stop();
        return;
    }
    if (!alarmSoundFinished(m_curSound.sound))
        return;
    if (m_curSound.sound)
        m_curSound.sound->deleteLater();
    m_curSound = SoundEntry();
    setnextSound();
}

int alarm_tablemodel::popupLengthMs()
{
    const bool longer = ZTAppSettings::instance() && ZTAppSettings::instance()->m_bLongAlarmPopup;
    return int(ZtTimeScale::ms(longer ? 60000 : 30005));
}

// Creates the channel's entry on first use, and the map owns it until stopAlarmProcess or
// endLinkageThreads deletes it. The device is stored so that processDelRealDev can find the entry
// by device.
alarm_tablemodel::_AlarmProcess_s* alarm_tablemodel::processOf(ztChannelData* channel)
{
    _AlarmProcess_s*& p = m_process[channel];
    if (!p) {
        p = new _AlarmProcess_s;
        p->device = channel->getDevice();
    }
    return p;
}

// A non-empty recordPath is the sign of a running recording: it is set only when record succeeded
// and cleared in stopRecord. Reading with value() keeps the query from adding an empty entry to
// the map.
bool alarm_tablemodel::isRecording(ztChannelData* channel) const
{
    const _AlarmProcess_s* p = m_process.value(channel, nullptr);
    return p && !p->recordPath.isEmpty();
}

QString alarm_tablemodel::recordFile(ztChannelData* channel) const
{
    const _AlarmProcess_s* p = m_process.value(channel, nullptr);
    return p ? p->recordPath : QString();
}

// One recording serves all alarms of a channel that begin while it runs. Without a stream it
// returns early and the item keeps hasRecord false, so its row shows no attempt.
void alarm_tablemodel::processAlarmRecord(ztChannelData* channel, _AlarmProcess_s* p, alarm_modelitem* item)
{
    if (p->recordPath.isEmpty()) {
        if (!p->recordStream)
            p->recordStream = getStream(channel);
        if (!p->recordStream)
            return;
        ZTLocalAlarmRecordFileInfoTable* index = Model_ServiceLocator::getAlarmRecordFile();
        // An earlier recording whose end time never came is closed now, or the
        // new row would replace it unwritten.
        if (index && index->pendingRecords.contains(channel->m_id))
            index->getChannelToDb(channel->m_id);
        p->recordPath = record(channel, p->recordStream);
        if (!p->recordPath.isEmpty() && index) {
            auto* row = new ZTLocalRecordFileInfo;
            row->GroupDevId = channel->m_deviceId;
            row->ChannelId = channel->m_id;
            row->filePath = p->recordPath;
            row->Factory = int(Model_ServiceLocator::getChFactoryType(channel));
            row->AlarmType = item->type;
            // The client writes the file: its clock dates it, not the
            // recorder's, which may be set to any time.
            row->StartTime = ZtClock::now();
            index->AddLocalManualRecordToList(row);
        }
    }
    // The timer is started even when record failed: the preview stream is open by then, and
    // stopRecord closes it when the time is up.
    if (!p->recordTimer) {
        p->recordTimer = new QTimer(this);
        p->recordTimer->setSingleShot(true);
        connect(p->recordTimer, &QTimer::timeout, this, &alarm_tablemodel::stopRecord);
    }
    // A running recording is joined, not extended.
    if (!p->recordTimer->isActive())
        p->recordTimer->start(recordLengthMs());
    // A joining alarm gets the same file. One that begins 20 seconds into a recording shares it,
    // and the recording still ends about 30 seconds after its own start, before scaling.
    item->recordPath = p->recordPath;
    item->hasRecord = true;
    if (p->recordPath.isEmpty())
        item->recordDone = true;
}

void* alarm_tablemodel::getStream(ztChannelData* channel)
{
    devBase* dev = facadeOf(channel);
    if (!dev)
        return nullptr;
    QString kind;
    switch (channel->m_streamType) {
    case 0: kind = QStringLiteral("main stream"); break;
    case 1: kind = QStringLiteral("sub stream"); break;
    case 2: kind = QStringLiteral("mobile stream"); break;
    default: break;
    }
    // Held in a local because params stores only a raw pointer into it, which has to stay valid
    // until startPreview returns.
    const QByteArray json = compact(QJsonObject{{QStringLiteral("channel"), int(channel->m_chNo)},
                                                {QStringLiteral("stream type"), kind},
                                                {QStringLiteral("auto connect"), true}});
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    return dev->startPreview(params);
}

// Returns the file's path once the device facade has accepted the recording, and an empty string
// after showing an error. The caller relies on that to tell a running recording from a failed one.
QString alarm_tablemodel::record(ztChannelData* channel, void* stream)
{
    devBase* dev = facadeOf(channel);
    const QString path = FileSearch::getRecordFileName(ZtClock::now(), channel, FileSearch::AlarmRecord, false);
    if (!dev || path.isEmpty()) {
        Msg().error(LoadStringFromID(7));
        return QString();
    }
    // The picture gets the recording's name with another extension: clip.mp4 gives clip.png, and a
    // name without a dot just has .png added.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString picture = (dot < 0 ? path : path.left(dot)) + QStringLiteral(".png");
    const QJsonObject request{{QStringLiteral("file name"), path},
                              {QStringLiteral("picture name"), picture},
                              {QStringLiteral("max single file size"),
                               qint64(quint64(Model_ServiceLocator::getVideoMaxSize()))}};
    if (dev->startRecord(stream, compact(request).constData()) < 0) {
        Msg().error(LoadStringFromID(7));
        return QString();
    }
    return path;
}

// One slot serves the timers of all channels and finds its entry through sender(), so it must be
// run by a recordTimer's timeout and not be called directly.
void alarm_tablemodel::stopRecord()
{
    auto* timer = qobject_cast<QTimer*>(sender());
    ztChannelData* channel = nullptr;
    _AlarmProcess_s* p = nullptr;
    for (auto it = m_process.begin(); it != m_process.end(); ++it)
        if (it.value()->recordTimer == timer) {
            channel = it.key();
            p = it.value();
            break;
        }
    if (!p)
        return;
    devBase* dev = facadeOf(channel);
    if (dev && p->recordStream) {
        // The recording is stopped before the preview stream it runs on. An empty path means no
        // recording was started, and only the stream is closed.
        if (!p->recordPath.isEmpty())
            dev->stopRecord(p->recordStream);
        dev->stopPreview(p->recordStream);
    }
    // Has to come before recordPath is cleared, as the path identifies the index row to close.
    finishRecordRow(channel, p->recordPath);
    // The timer is the sender of the signal being handled, so it is deleted later and not on the
    // spot. The entry stays in m_process, since a popup may still use it.
    p->recordTimer->deleteLater();
    p->recordTimer = nullptr;
    p->recordPath.clear();
    p->recordStream = nullptr;
}

// Takes a node id in both login modes, unlike the key of m_active, which holds a channel number in
// device-login mode.
ztChannelData* alarm_tablemodel::channelById(quint64 id)
{
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
        QList<ztChannelData*> chs;
        if (d)
            d->getChsForDev(chs, -1);
        for (ztChannelData* c : chs)
            if (c && c->m_id == id)
                return c;
        return nullptr;
    }
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    return tree ? tree->getChForID(id) : nullptr;
}

// Returns at once for an empty file, so stopRecord and stopAlarmProcess may call it without
// checking whether a recording was started.
void alarm_tablemodel::finishRecordRow(ztChannelData* channel, const QString& file)
{
    ZTLocalAlarmRecordFileInfoTable* index = Model_ServiceLocator::getAlarmRecordFile();
    if (!index || !channel || file.isEmpty())
        return;
    // Only the row of this file: a newer recording of the channel has its own.
    const ZTLocalRecordFileInfo* row = index->pendingRecords.value(channel->m_id, nullptr);
    if (!row || row->filePath != file)
        return;
    index->getChannelToDb(channel->m_id);
    channel->markAlarmManualRecords();
}

// Frees p, so the caller must take it out of m_process itself, before the call or right after it.
void alarm_tablemodel::stopAlarmProcess(ztChannelData* channel, _AlarmProcess_s* p, bool keepVideo)
{
    devBase* dev = facadeOf(channel);
    if (dev && p->recordStream) {
        if (!p->recordPath.isEmpty())
            dev->stopRecord(p->recordStream);
        dev->stopPreview(p->recordStream);
    }
    // The stopped recording's index row is written now: nothing else would
    // close it.
    finishRecordRow(channel, p->recordPath);
    delete p->recordTimer;
    if (p->popupTimer) {
        // Cut off from the table first, so nothing the timer emits while it is deleted reaches a
        // slot that would look for this entry.
        p->popupTimer->disconnect(this);
        delete p->popupTimer;
    }
    delete p;
    popupChannelGone(channel, keepVideo);
}

// --- snapshots ---------------------------------------------------------------

void alarm_tablemodel::processAlarmCapture(ztChannelData* channel, const AlarmItemPtr& item)
{
    devBase* dev = facadeOf(channel);
    if (!dev || !m_pCaptureWorker || m_bCaptureStopped)
        return;
    {
        // Held for the check and the insert together, because the worker removes finished entries
        // from the same map.
        QMutexLocker lock(&m_captureMutex);
        if (m_captures.contains(channel))
            return; // one snapshot per channel at a time
        CaptureTask t;
        t.serial = ++m_captureSerial;
        t.begun = item->begun;
        t.queuedMs = nowMs();
        t.item = item;
        t.dev = DeviceTicket(dev);
        t.device = channel->getDevice();
        t.channelNo = int(channel->m_chNo);
        // Everything that needs the channel is read here, on the caller's thread. The worker uses
        // the channel pointer only as a map key and does not follow it, so the channel may be
        // deleted meanwhile.
        t.file = FileSearch::getCaptureFileName(ZtClock::now(), channel, FileSearch::AlarmCapture, true, false);
        m_captures.insert(channel, t);
    }
    m_pCaptureWorker->postWork([this] { runCaptures(); });
}

// Takes every waiting task it meets, not just the one it was posted for, so a later run may find
// nothing to do. State 1 is waiting, 2 is in progress.
void alarm_tablemodel::runCaptures()
{
    QMutexLocker lock(&m_captureMutex);
    auto it = m_captures.begin();
    while (it != m_captures.end()) {
        if (it->state != 1) {
            ++it;
            continue;
        }
        // Set under the lock, so waiteCapture sees the task as running and leaves its entry in
        // place.
        it->state = 2;
        // Copies of all that is needed later: once the lock is released, another thread may erase
        // the entry and the iterator with it.
        ztChannelData* key = it.key();
        const quint64 serial = it->serial;
        AlarmItemPtr item = it->item;
        const DeviceTicket dev = it->dev;
        QString file = it->file;
        const int channelNo = it->channelNo;
        // The device call can take long. Holding the lock through it would block the table's
        // thread whenever it queues, counts or drops a snapshot.
        lock.unlock();
        const QJsonObject request{{QStringLiteral("picture name"), file}, {QStringLiteral("channel"), channelNo}};
        // A device logged out, edited or deleted meanwhile: no picture.
        if (file.isEmpty() ||
            dev.run([&](devBase* f) { return f->capturePictureByRemote(compact(request).constData()); }) < 0)
            file.clear();
        // Sent after a failure too, with an empty path, so the row can show that no picture came.
        // It is queued because the model may be changed only on the table's thread; the captured
        // item stays alive until then.
        QMetaObject::invokeMethod(
            this, [item, file] { emit item->SendUpdataTab(file); }, Qt::QueuedConnection);
        item.reset();
        lock.relock();
        // Its channel may have gone meanwhile, and a new one at its address
        // queued a snapshot of its own.
        auto mine = m_captures.find(key);
        if (mine != m_captures.end() && mine->serial == serial)
            m_captures.erase(mine);
        // The map may have changed while unlocked, so the walk resumes at the next key after this
        // one. A task inserted at a lower key is picked up by the run posted for it.
        it = m_captures.upperBound(key);
    }
}

// Counts waiting and running snapshots alike, as a running one keeps its entry until it has
// finished.
int alarm_tablemodel::snapshotTasks() const
{
    QMutexLocker lock(&m_captureMutex);
    return m_captures.size();
}

// Does not wait, despite its name: it drops the matching tasks that have not begun and reports
// whether one is still running. With all set the device is ignored; with a null device and all
// false nothing matches.
bool alarm_tablemodel::waiteCapture(DeviceIteminfo* device, bool all)
{
    QMutexLocker lock(&m_captureMutex);
    bool running = false;
    for (auto it = m_captures.begin(); it != m_captures.end();) {
        if (all || (device && it->device == device)) {
            if (it->state == 2) {
                running = true;
            } else {
                it = m_captures.erase(it);
                continue;
            }
        }
        ++it;
    }
    return running;
}

// Unlike waiteCapture this also removes a running task's entry, because the channel's address may
// soon belong to another channel. The worker then finds no entry with its serial and erases
// nothing, and its result still reaches the item it holds.
bool alarm_tablemodel::waiteforChnCapture(ztChannelData* channel)
{
    QMutexLocker lock(&m_captureMutex);
    auto it = m_captures.find(channel);
    if (it == m_captures.end())
        return false;
    const bool running = it->state == 2;
    m_captures.erase(it);
    return running;
}
