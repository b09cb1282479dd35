#include "devmsgdistributor.h"

#include "alarm_tablemodel.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "sound/alarmsoundplayer.h"
#include "ztalarmlogtable.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztshellhost.h"
#include "zttreemodel.h"

#include <QCoreApplication>
#include <QMutex>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>

namespace {

std::atomic<bool> s_exiting{false};

constexpr qint64 kSliceNs = 500000;

// The process-wide instance lives until exit; afterwards callers get null.
struct ProcessWide {
    DevMsgDistributor* instance = nullptr;
    ~ProcessWide()
    {
        s_exiting = true;
        delete instance;
        instance = nullptr;
    }
};

ProcessWide& processWide()
{
    static ProcessWide p;
    return p;
}

} // namespace

void (*DevMsgDistributor::s_intakeObserver)(DeviceIteminfo*, const AlarmCache&) = nullptr;
void (*DevMsgDistributor::s_videoLossObserver)(DeviceIteminfo*, int, bool) = nullptr;

DevMsgDistributor::DevMsgDistributor(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<AlarmCache>();
    // Read once: without an audio output the sound switch never sounds.
    m_bAudioOutput = alarmSoundOutputAvailable();
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(500);
    connect(m_pTimer, &QTimer::timeout, this, &DevMsgDistributor::processAlarmCache);
    m_pTimer->start();
}

DevMsgDistributor::~DevMsgDistributor() = default;

DevMsgDistributor* DevMsgDistributor::getmsgDistributor()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (s_exiting)
        return nullptr;
    ProcessWide& p = processWide();
    if (!p.instance) {
        p.instance = new DevMsgDistributor();
        // The instance outlives the application; its timer must not.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, p.instance, &DevMsgDistributor::StopTimer);
    }
    return p.instance;
}

bool DevMsgDistributor::setAlarmType(int kind, ALARM_TYPE& type)
{
    switch (kind) {
    case 191: type = ALARM_MOTION; return true;
    case 192: type = ALARM_IO; return true;
    case 189: type = ALARM_VIDEO_LOSS; return true;
    case 213: case 3: type = ALARM_HDD; return true;
    case 218: type = ALARM_PERIMETER; return true;
    case 215: type = ALARM_LINE_CROSSING; return true;
    case 216: type = ALARM_STATIONARY; return true;
    case 187: type = ALARM_PIR; return true;
    case 207: type = ALARM_VIDEO_HIDE; return true;
    case 248: type = ALARM_PEDESTRIAN; return true;
    case 249: type = ALARM_FACE; return true;
    case 250: type = ALARM_CROSS_COUNT; return true;
    case 259: type = ALARM_CH_MODE; return true;
    case 272: case 861: type = ALARM_SOUND; return true;
    case 16: type = ALARM_PERSON; return true;
    case 17: type = ALARM_OFFLINE; return true;
    default: return false;
    }
}

void DevMsgDistributor::cache(DeviceIteminfo* device, const AlarmCache& entry)
{
    if (!m_watched.contains(device)) {
        // A device that goes without passing the deletion path must not
        // leave a dangling key either.
        m_watched.insert(device);
        connect(device, &QObject::destroyed, this, [this, device] {
            m_watched.remove(device);
            removeAlarmDev(device);
        });
    }
    m_cache[device].append(entry);
    if (!m_order.contains(device))
        m_order.append(device);
    if (s_intakeObserver)
        s_intakeObserver(device, entry);
}

void DevMsgDistributor::distributeAlarm(DeviceIteminfo* device, int kind, quint64 channel, int status, uint64_t time)
{
    ALARM_TYPE type;
    if (!device || !setAlarmType(kind, type))
        return;
    if (kind == 189)
        videoLossRsp(device, int(channel), status != 0);
    AlarmCache e;
    e.type = type;
    e.channelNo = channel;
    e.status = status;
    e.time = time;
    cache(device, e);
}

void DevMsgDistributor::distributeHDDAlarm(DeviceIteminfo* device, int kind, int status, uint64_t time)
{
    ALARM_TYPE type;
    if (!device || !setAlarmType(kind, type))
        return;
    AlarmCache e;
    e.type = type;
    e.status = status;
    e.time = time;
    cache(device, e);
}

void DevMsgDistributor::insertJsonAlarmData(DeviceIteminfo* device, const char* text, int length)
{
    if (!device || !text || length <= 0)
        return;
    AlarmCache e;
    e.type = ALARM_JSON;
    // By length, as the device need not end it with a zero; one that does
    // ends the text there.
    e.jsonText = QByteArray(text, int(qstrnlen(text, uint(length))));
    cache(device, e);
}

void DevMsgDistributor::videoLossRsp(DeviceIteminfo* device, int channel, bool lost)
{
    if (!device)
        return;
    if (ZTShellHost* host = ZTShellHost::instance())
        host->showVideoLoss(qint64(device->m_ID), channel, lost);
    if (s_videoLossObserver)
        s_videoLossObserver(device, channel, lost);
}

void DevMsgDistributor::updatePreviewDrawPic(DeviceIteminfo* device, int kind, quint64 channel, int status,
                                             uint64_t time)
{
    Q_UNUSED(time)
    if (!device)
        return;
    QList<ztChannelData*> nodes;
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        device->getChsForDev(nodes, int(channel));
    } else if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        tree->getChsForDev(quint64(device->m_ID), nodes, int(channel));
    }
    ZTShellHost* host = ZTShellHost::instance();
    for (ztChannelData* c : nodes) {
        c->updateAlarmList(kind, status != 0);
        if (host)
            host->showChannelAlarm(c, kind, status);
    }
}

void DevMsgDistributor::removeAlarmDev(DeviceIteminfo* device)
{
    m_cache.remove(device);
    m_order.removeAll(device);
    // Its reports still waiting in a running drain go too.
    for (int i = m_drainAt; i < m_draining.size(); ++i)
        if (m_draining[i].first == device)
            m_draining[i].first = nullptr;
}

void DevMsgDistributor::StopTimer()
{
    delete m_pTimer;
    m_pTimer = nullptr;
}

QList<AlarmCache> DevMsgDistributor::cached(DeviceIteminfo* device) const
{
    return m_cache.value(device);
}

void DevMsgDistributor::processAlarmCache()
{
    // The previous drain is still being worked through: this one waits.
    if (m_drainAt < m_draining.size())
        return;
    if (m_order.isEmpty() || !m_pTimer)
        return;
    // Taken first: the table's linkage may run dialogs or reach back here.
    // In arrival order per device, so a begin and its end within one drain
    // pair up.
    m_draining.clear();
    m_drainAt = 0;
    m_drainLogs.clear();
    for (DeviceIteminfo* device : qAsConst(m_order))
        for (const AlarmCache& e : m_cache.value(device))
            m_draining.append({device, e});
    m_order.clear();
    m_cache.clear();
    drainSlice();
}

void DevMsgDistributor::drainSlice()
{
    alarm_tablemodel* table = alarm_tablemodel::getATModel();
    if (!table || !m_pTimer) {
        m_draining.clear();
        m_drainAt = 0;
        if (table && m_bViewsHeld)
            table->holdViews(false);
        m_bViewsHeld = false;
        return;
    }
    QElapsedTimer slice;
    slice.start();
    while (m_drainAt < m_draining.size()) {
        // A slice ends after half a millisecond, but never before its first
        // report: a storm's drain must not hold the event loop.
        if (slice.nsecsElapsed() >= kSliceNs) {
            // Painting the shown rows after every slice would cost more
            // than the slices themselves.
            if (!m_bViewsHeld) {
                m_bViewsHeld = true;
                table->holdViews(true);
            }
            QTimer::singleShot(0, this, &DevMsgDistributor::drainSlice);
            return;
        }
        const auto entry = m_draining.at(m_drainAt++);
        DeviceIteminfo* device = entry.first;
        if (!device)
            continue; // removed while the drain ran
        const AlarmCache& e = entry.second;
        if (e.type == ALARM_JSON) {
            table->addCurDevJsonAlarm(device, e);
            continue;
        }
        ztBatchedSql log;
        table->addAlarm(device, e, log);
        if (!log.sql.isEmpty())
            m_drainLogs.append(log);
    }
    m_draining.clear();
    m_drainAt = 0;
    if (m_bViewsHeld) {
        m_bViewsHeld = false;
        table->holdViews(false);
    }
    if (Model_ServiceLocator::zt_nLoginType == 0 && !m_drainLogs.isEmpty()) {
        ZTAlarmLogTable writer;
        writer.addAlarmLog(m_drainLogs);
    }
    m_drainLogs.clear();
}

int DevMsgDistributor::openSound(devBase* dev, void* handle, bool on)
{
    if (on)
        emit closeSoundRequest();
    return dev ? dev->soundControl(handle, on ? 1 : 0) : -1;
}
