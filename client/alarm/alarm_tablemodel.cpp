#include "alarm_tablemodel.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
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
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardItemModel>
#include <QTimer>

#include <atomic>

namespace {

// Alarm texts by type: begin, end, and the one text on a camera (0: as
// other devices).
struct AlarmTexts {
    int type, begin, end, camera;
};
const AlarmTexts kTexts[] = {
    {0, 147, 149, 0},     {1, 115, 116, 0},     {2, 308, 310, 0},     {5, 188, 187, 186},
    {6, 122, 121, 120},   {7, 252, 251, 250},   {8, 192, 191, 0},     {9, 1241, 1242, 0},
    {10, 181, 180, 179},  {11, 85, 84, 83},     {12, 35, 34, 33},     {13, 298, 297, 0},
    {14, 259, 258, 0},    {16, 1903, 1904, 0},  {17, 1901, 1902, 0},
};

const AlarmTexts* textsOf(int type)
{
    for (const AlarmTexts& t : kTexts)
        if (t.type == type)
            return &t;
    return nullptr;
}

bool isLoggedType(int type)
{
    return type != ALARM_SMART;
}

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

std::atomic<bool> s_tableGone{false};

} // namespace

// --- alarm_modelitem -----------------------------------------------------------

alarm_modelitem::alarm_modelitem(DeviceIteminfo* device, const AlarmCache& report, QObject* parent)
    : QObject(parent)
{
    connect(this, &alarm_modelitem::SendUpdataTab, this, &alarm_modelitem::RecUpdataTab);
    devName = device ? device->m_Name : QString();
    deviceId = device ? device->m_ID : 0;
    type = report.type;
    channelNo = report.channelNo;
    if (type == ALARM_JSON) {
        const QJsonDocument doc = QJsonDocument::fromJson(report.jsonText);
        const QJsonValue info = doc.isObject() ? doc.object().value(QStringLiteral("logInfo")) : QJsonValue();
        if (info.isObject()) {
            dateTime = QDateTime::currentDateTime();
            const QJsonObject o = info.toObject();
            const int main = o.value(QStringLiteral("MainType")).toInt();
            const int sub = o.value(QStringLiteral("SubType")).toInt();
            const int op = o.value(QStringLiteral("Operation")).toInt();
            content = ZTRemoteLogObj::getOpert(op);
            int logSub = 18;
            if (main == 0 && sub == 8)
                logSub = 16;
            else if (main == 0 && sub == 9)
                logSub = 17;
            else if (op == 19)
                logSub = 19;
            if (Model_ServiceLocator::zt_nLoginType == 0 && device)
                if (ZTLog* log = ZTLog::instance())
                    log->addAlarmLog_dev(device, ZTAlarmLog::AlarmSubType(logSub), dateTime, content);
        }
        begun = 1;
        return;
    }
    channel = getChannel(device, report.channelNo);
    if (!channel && type != ALARM_HDD) {
        valid = false;
        return;
    }
    if (channel && type != ALARM_HDD)
        chName = channel->itemName();
    dateTime = ZTDevParamWrap::unpackDateTime(report.time);
    if (Model_ServiceLocator::zt_nLoginType == 0 && isLoggedType(type) && channel)
        if (ZTLog* log = ZTLog::instance())
            logEntry = log->chAlarm(type, channel, dateTime);

    if (type == ALARM_HDD) {
        content = LoadStringFromID(102);
        begun = 1;
        return;
    }
    const AlarmTexts* t = textsOf(type);
    if (!t)
        return; // type 4: no text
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

bool alarm_modelitem::alwaysBegun(int type, bool camera)
{
    if (type == ALARM_HDD || type == ALARM_JSON)
        return true;
    const AlarmTexts* t = textsOf(type);
    return camera && t && t->camera;
}

int alarm_modelitem::alarmType() const
{
    switch (type) {
    case 4: case 5: case 6: case 7: case 10: case 11: case 12: return ALARM_SMART;
    default: return type;
    }
}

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

QList<QStandardItem*> alarm_modelitem::toRowItems() const
{
    QList<QStandardItem*> row;
    auto* when = new QStandardItem(dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    when->setData(QVariant::fromValue(quintptr(this)), ItemRole);
    row << when;
    QString who = devName;
    if (type != ALARM_HDD && type != ALARM_JSON)
        who += QLatin1Char(' ') + chName;
    row << new QStandardItem(who) << new QStandardItem(typeName(type)) << new QStandardItem(content);
    if (Model_ServiceLocator::zt_nLoginType != 0)
        return row;
    const QBrush blue(Qt::blue);
    QStandardItem* pic;
    if (!hasCapture) {
        pic = new QStandardItem(LoadStringFromID(152));
    } else if (capturePath.isEmpty()) {
        pic = new QStandardItem(LoadStringFromID(1229));
    } else {
        pic = new QStandardItem(QFileInfo(capturePath).fileName());
        pic->setForeground(blue);
    }
    QStandardItem* rec;
    if (hasRecord && !recordPath.isEmpty()) {
        rec = new QStandardItem(QFileInfo(recordPath).fileName());
        rec->setForeground(blue);
    } else if (hasRecord && recordDone) {
        rec = new QStandardItem(LoadStringFromID(1267));
    } else {
        rec = new QStandardItem(LoadStringFromID(153));
    }
    row << pic << rec;
    for (QStandardItem* c : row)
        c->setEditable(false);
    return row;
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
    for (ztChannelData* c : nodes)
        if (c && c->m_deviceId == quint64(device->m_ID) && quint64(c->m_chNo) == channelNo)
            return c;
    return nodes.isEmpty() ? nullptr : nodes.first();
}

void alarm_modelitem::RecUpdataTab(const QString& path)
{
    hasCapture = true;
    capturePath = path;
    if (alarm_tablemodel* t = alarm_tablemodel::getATModel())
        t->RefreshTable();
}

void alarm_modelitem::SetUpdataReordStatus(const QString& path, bool ok)
{
    if (ok) {
        hasRecord = true;
        recordPath = path;
    }
    recordDone = ok;
    if (alarm_tablemodel* t = alarm_tablemodel::getATModel())
        t->RefreshTable();
}

// --- alarm_tablemodel ----------------------------------------------------------

struct AlarmTableHolder {
    alarm_tablemodel* table = nullptr;
    ~AlarmTableHolder()
    {
        s_tableGone = true;
        delete table;
        table = nullptr;
    }
};

alarm_tablemodel* alarm_tablemodel::getATModel()
{
    static QMutex mutex;
    static AlarmTableHolder holder;
    QMutexLocker lock(&mutex);
    if (s_tableGone)
        return nullptr;
    if (!holder.table)
        holder.table = new alarm_tablemodel();
    return holder.table;
}

int alarm_tablemodel::staleAfterMs()
{
    return int(ZtTimeScale::ms(32000));
}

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
    // The table outlives the application; its timer must not.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QObject::destroyed, this, [this] {
            delete m_pSweep;
            m_pSweep = nullptr;
        });
    Init();
}

alarm_tablemodel::~alarm_tablemodel()
{
    m_active.clear();
    m_items.clear();
}

void alarm_tablemodel::Init()
{
    m_showTypes = {0, 1, 2, 4, 9, 3, 5, 13, 14, 8, 15, 16};
    refresh();
}

int alarm_tablemodel::columnCount() const
{
    return Model_ServiceLocator::zt_nLoginType == 0 ? 6 : 4;
}

void alarm_tablemodel::setHeaders()
{
    const int headers[] = {11, 10, 12, 7500, 2, 6};
    const int n = columnCount();
    m_pModel->setColumnCount(n);
    for (int c = 0; c < n; ++c) {
        auto* h = new QStandardItem(LoadStringFromID(headers[c]));
        h->setData(int(Qt::AlignVCenter), Qt::TextAlignmentRole);
        m_pModel->setHorizontalHeaderItem(c, h);
    }
}

bool alarm_tablemodel::shown(const alarm_modelitem* item) const
{
    return m_showTypes.contains(item->alarmType());
}

void alarm_tablemodel::insertRow(const alarm_modelitem* item)
{
    m_pModel->insertRow(0, item->toRowItems());
}

void alarm_tablemodel::refresh()
{
    m_pModel->clear();
    setHeaders();
    for (const AlarmItemPtr& item : m_items)
        if (shown(item.data()))
            insertRow(item.data());
}

void alarm_tablemodel::RefreshTable()
{
    refresh();
    emit SetTableColumnWidth();
}

void alarm_tablemodel::setShowAlarmType(const QList<int>& types)
{
    m_showTypes = types;
    m_showTypes << 3 << 13 << 14 << 15;
    refresh();
}

alarm_modelitem* alarm_tablemodel::itemOfRow(QStandardItemModel* model, int row)
{
    if (!model || row < 0 || row >= model->rowCount())
        return nullptr;
    QStandardItem* cell = model->item(row, 0);
    return cell ? reinterpret_cast<alarm_modelitem*>(cell->data(alarm_modelitem::ItemRole).value<quintptr>())
                : nullptr;
}

void alarm_tablemodel::enforceLimit()
{
    // The oldest item goes with its own row, wherever a sort or the filter
    // put it (hidden items count too, so the list stays bounded).
    while (m_items.size() >= kMaxItems) {
        const AlarmItemPtr oldest = m_items.takeFirst();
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

quint64 alarm_tablemodel::channelKey(ztChannelData* node) const
{
    return Model_ServiceLocator::zt_nLoginType == 1 ? quint64(node->m_chNo) : node->m_id;
}

void alarm_tablemodel::addAlarm(DeviceIteminfo* device, const AlarmCache& report, ztBatchedSql& log)
{
    addItem(device, report, &log, false);
}

void alarm_tablemodel::addItem(DeviceIteminfo* device, const AlarmCache& report, ztBatchedSql* log, bool sweepEnd)
{
    ztChannelData* node = alarm_modelitem::getChannel(device, report.channelNo);
    if (!node)
        return;
    AlarmItemPtr item(new alarm_modelitem(device, report));
    if (!item->valid)
        return;
    const ActiveKey key(channelKey(node), report.type);
    auto it = m_active.find(key);
    if (sweepEnd) {
        // The sweep ends the alarm whatever kind it is: always-begun kinds
        // have no end text, so their entry just closes.
        if (it == m_active.end())
            return;
        m_active.erase(it);
        if (item->begun)
            return;
    } else if (it != m_active.end() && it->status == 1) {
        if (item->begun)
            return; // a repeat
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
    if (log)
        *log = item->logEntry;
    enforceLimit();
    appendItem(item);
    if (item->channel)
        emit sendAlarmInfoForEmap(item.data(), item->channel->m_id);
}

void alarm_tablemodel::addCurDevJsonAlarm(DeviceIteminfo* device, const AlarmCache& report)
{
    AlarmItemPtr item(new alarm_modelitem(device, report));
    if (!item->valid)
        return;
    enforceLimit();
    appendItem(item);
}

void alarm_tablemodel::sweepStaleAlarms()
{
    const qint64 now = nowMs();
    const QMap<ActiveKey, ActiveAlarm> copy = m_active;
    QVector<ztBatchedSql> logs;
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        if (now - it->madeMs < staleAfterMs())
            continue;
        ztChannelData* node = nullptr;
        DeviceIteminfo* device = nullptr;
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
    m_pModel->clear();
    m_items.clear();
    refresh();
    emit clearAllAlarmForEmap();
}

void alarm_tablemodel::processDelRealDev(DeviceIteminfo* device, bool deleted)
{
    if (!device)
        return;
    for (auto it = m_active.begin(); it != m_active.end();) {
        if (it->device == device)
            it = m_active.erase(it);
        else
            ++it;
    }
    if (deleted)
        for (const AlarmItemPtr& item : m_items)
            if (item->deviceId == device->m_ID)
                item->channel = nullptr;
}
