/*
 * Works through a queue of download requests, handing one at a time to the device's facade. A
 * single-shot timer polls the queue and starts the first request when nothing runs; the device
 * answers with events, and the final one leads to finish, which reports to the alarm's row, ends
 * the session and deletes the request. A running request stays in the queue until then, with
 * m_handle and m_running set together. The queue owns its requests, so each path that removes one
 * also deletes it.
 */
#include "alarmdownloadrec.h"
#include "ztjsonnumber.h"

#include "alarm_modelitem.h"
#include "deviceiteminfo.h"
#include "filesearch.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztclock.h"
#include "ztdebuglog.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocalrecordfileinfo.h"
#include "zttimescale.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

constexpr int kPollMs = 200;
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// A plain bool has no destructor, so it can still be read after the instance is destroyed;
// getAlarmDownLoad then gives null.
bool s_gone = false;

bool connected(DeviceIteminfo* device)
{
    return device && device->facade() && device->isOnlineDev();
}

// The file's length in seconds from the player's file-time reply; -1 when
// the reply tells nothing usable.
qint64 fileSeconds(const QByteArray& reply)
{
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    // Both ends on one basis: the milliseconds where given, else the texts,
    // which are UTC (read as local time they were an offset off the other).
    auto at = [&o](const char* name) {
        const QJsonValue ms = o.value(QLatin1String(name) + QStringLiteral(" millisecond"));
        if (ms.isDouble() && ms.toDouble() > 0)
            return QDateTime::fromMSecsSinceEpoch(jsonWhole(ms), Qt::UTC);
        return FileSearch::playTimeToLocal(o.value(QLatin1String(name)).toString());
    };
    const QDateTime begin = at("begin time");
    const QDateTime end = at("end time");
    // An end equal to the begin is accepted and gives 0 seconds; only an end before it counts as
    // unusable.
    if (!begin.isValid() || !end.isValid() || end < begin)
        return -1;
    return begin.secsTo(end);
}

} // namespace

int alarmDownloadRec::s_silentMs = 60000;

alarmDownloadRec* alarmDownloadRec::getAlarmDownLoad()
{
    // Made on first use on the main thread; gone at exit.
    static alarmDownloadRec instance;
    return s_gone ? nullptr : &instance;
}

alarmDownloadRec::alarmDownloadRec() : QObject(nullptr)
{
    m_pTimer = new QTimer(this);
    // Single-shot: each poll arms the next one only while requests remain, so an empty queue costs
    // no wakeups.
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, this, &alarmDownloadRec::onTimeOut);
}

alarmDownloadRec::~alarmDownloadRec()
{
    stopDownload();
    s_gone = true;
}

// With an empty queue the request is tried at once. A false from that first try does not mean it
// is gone: it stays queued and the timer tries it again, up to kMaxTries. Only a null channel is
// refused outright. The row is held through a QPointer, so it may be deleted while the request
// waits.
bool alarmDownloadRec::startDownload(ztChannelData* channel, QDateTime begin, QDateTime end, alarm_modelitem& row)
{
    if (!channel)
        return false;
    auto* info = new downInfo;
    info->id = ++m_nextId;
    info->channel = channel;
    info->begin = begin;
    info->end = end;
    info->row = &row;
    m_queue.append(info);
    if (m_queue.size() == 1 && !m_handle) {
        const bool ok = start(info);
        if (!m_queue.isEmpty())
            m_pTimer->start(int(ZtTimeScale::ms(kPollMs)));
        return ok;
    }
    m_pTimer->start(int(ZtTimeScale::ms(kPollMs)));
    return true;
}

// Tries to start one request; an offline device, an empty file name and a null handle all count as
// a failed try. On success the request stays queued and becomes the running one.
bool alarmDownloadRec::start(downInfo* info)
{
    ztChannelData* channel = info->channel;
    DeviceIteminfo* device = channel ? channel->getDevice() : nullptr;
    QString path;
    if (connected(device))
        path = FileSearch::getRecordFileName(info->begin, channel, FileSearch::DownloadedRecord, false, false);
    void* handle = nullptr;
    QJsonObject request;
    if (!path.isEmpty()) {
        info->path = path;
        request.insert(QStringLiteral("max single file size"), Model_ServiceLocator::getVideoMaxSize());
        request.insert(QStringLiteral("file name"), path);
        request.insert(QStringLiteral("begin time"), info->begin.toString(QString::fromLatin1(kTimeFormat)));
        request.insert(QStringLiteral("end time"), info->end.toString(QString::fromLatin1(kTimeFormat)));
        request.insert(QStringLiteral("streamtype"), 0);
        request.insert(QStringLiteral("type"), -1);
        request.insert(QStringLiteral("channel"), qint64(channel->m_chNo));
        // Kept in a named variable because params.json only points into its buffer, which must
        // last through startDownloadByTime.
        const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Indented);
        _Stream_Params_ params;
        params.receiver = this;
        // Comes back with the device's events, where customEvent uses it to find the request.
        params.user = info;
        params.json = json.constData();
        handle = device->facade()->startDownloadByTime(params);
        qCDebug(ztDebugLog) << "download by time id:" << handle << "params:" << json;
    }
    if (!handle) {
        // Behind the others, so one that cannot start blocks nobody; given
        // up after a few tries.
        if (++info->tries >= kMaxTries) {
            // The first two failures move the request to the back, the third ends it here. finish
            // deletes info, so it must not be touched afterwards.
            finish(info, false);
        } else {
            m_queue.removeOne(info);
            m_queue.append(info);
        }
        return false;
    }
    m_handle = handle;
    m_running = info;
    m_device = device;
    m_channel = channel;
    m_started.start();
    // The silence is counted from the start, so a download that never reports anything is given up
    // too.
    m_lastEvent.start();
    auto* row = new ZTLocalRecordFileInfo;
    row->GroupDevId = quint64(device->m_ID);
    row->ChannelId = channel->m_id;
    row->filePath = path;
    row->StartTime = ZtClock::now();
    // The requested end stands in until stop reads the real length from the file.
    row->EndTime = info->end;
    row->Factory = int(device->m_FactoryType);
    row->AlarmType = info->row ? info->row->alarmType() : -1;
    if (ZTLocalAlarmRecordFileInfoTable* index = Model_ServiceLocator::getAlarmRecordFile())
        index->AddLocalManualRecordToList(row);
    else
        delete row;
    return true;
}

// While a download runs the poll only watches for silence. A stalled one is finished here, and the
// next request starts at the following poll.
void alarmDownloadRec::onTimeOut()
{
    if (m_queue.isEmpty())
        return;
    if (m_handle) {
        if (m_running && m_lastEvent.elapsed() > ZtTimeScale::ms(s_silentMs)) {
            qCDebug(ztDebugLog) << "download by time id:" << m_handle << "silent, given up";
            finish(m_running, false);
        }
    } else {
        start(m_queue.first());
    }
    // The poll goes on while records wait.
    if (!m_queue.isEmpty())
        m_pTimer->start(int(ZtTimeScale::ms(kPollMs)));
}

void alarmDownloadRec::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_DownloadByTime)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    const char* data = e->GetData();
    const QByteArray text = data ? QByteArray(data) : e->GetMsg().toUtf8();
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    if (o.isEmpty())
        return;
    auto* info = static_cast<downInfo*>(e->GetUser());
    // The request may have been deleted while the event was on its way, so the pointer is only
    // compared with the queue and not followed until it is found there.
    if (!m_queue.contains(info))
        return;
    // Any report counts as a sign of life, progress included.
    if (info == m_running)
        m_lastEvent.start();
    const QString status = o.value(QStringLiteral("status")).toString();
    qCDebug(ztDebugLog) << "status_str:" << status;
    if (status.isEmpty() || status == QLatin1String("download percent"))
        return;
    // A span the device holds nothing of closes too, but leaves no file:
    // that is no recording for the alarm's row.
    const bool ended = status == QLatin1String("download ok") || status == QLatin1String("download close");
    // Every status that is not progress ends the download, but only the two good endings with a
    // non-empty file are a success. A "download close" with a file of 0 bytes is reported as
    // failed.
    finish(info, ended && QFileInfo(info->path).size() > 0);
}

// The order matters: the row is told while the path is still at hand, the request leaves the
// queue, stop clears m_running if it points here, and only then is the request deleted. A request
// that never started skips stop, so another one running is not disturbed.
void alarmDownloadRec::finish(downInfo* info, bool ok)
{
    if (info->row) {
        info->row->SetUpdataReordStatus(info->path, ok);
        qCDebug(ztDebugLog) << "Path =" << info->path << "ret =" << (ok ? "true" : "false");
    }
    m_queue.removeOne(info);
    if (info == m_running)
        stop();
    delete info;
    if (!m_queue.isEmpty() && !m_pTimer->isActive())
        m_pTimer->start(int(ZtTimeScale::ms(kPollMs)));
}

// Ends the running session and completes its index row. It does not touch the queue or delete the
// request; finish and stopDownload do that.
void alarmDownloadRec::stop()
{
    if (!m_handle)
        return;
    qCDebug(ztDebugLog) << "stop" << "download by time id:" << m_handle << "time:" << m_started.elapsed();
    // A logged-out device keeps its facade until its sessions go: stop
    // through it whenever it is there.
    if (m_device && m_device->facade())
        m_device->facade()->stopDownload(m_handle);
    m_handle = nullptr;
    ztChannelData* channel = m_channel;
    ZTLocalAlarmRecordFileInfoTable* index = Model_ServiceLocator::getAlarmRecordFile();
    ZTLocalRecordFileInfo* row = index && channel ? index->pendingRecords.value(channel->m_id) : nullptr;
    if (row) {
        char buffer[512] = {};
        const QByteArray path = row->filePath.toUtf8();
        const int r = devBase::getLocalPlayTime(0, path.constData(), buffer, int(sizeof buffer));
        // The length is bounded by the buffer, so a reply that fills it without a terminator is
        // still read within it.
        const qint64 secs = r == 0 ? fileSeconds(QByteArray(buffer, int(qstrnlen(buffer, sizeof buffer)))) : -1;
        // The end becomes the start plus the file's length: 95 seconds from 10:00:00 give
        // 10:01:35. With an unreadable length the requested end stays.
        if (secs >= 0)
            row->EndTime = row->StartTime.addSecs(secs);
        index->getChannelToDb(channel->m_id);
        channel->markAlarmManualRecords();
    }
    clearRunning();
}

void alarmDownloadRec::clearRunning()
{
    m_handle = nullptr;
    m_running = nullptr;
    m_device = nullptr;
    m_channel = nullptr;
}

// Goes backwards, so removing an entry does not shift those still to be visited. The rows of
// dropped requests are not told.
void alarmDownloadRec::dropWhere(const std::function<bool(const downInfo*)>& match)
{
    for (int i = m_queue.size() - 1; i >= 0; --i) {
        downInfo* info = m_queue.at(i);
        if (!match(info))
            continue;
        m_queue.removeAt(i);
        if (info == m_running)
            m_running = nullptr;
        delete info;
    }
}

// The session is stopped directly and not through finish, so no outcome is shown and the index row
// is not completed. Requests whose channel no longer exists are dropped along the way.
void alarmDownloadRec::StopAlarmRecordForDelDev(DeviceIteminfo* device)
{
    if (!device)
        return;
    if (m_handle && m_device == device) {
        qCDebug(ztDebugLog) << "StopAlarmRecordForDelDev" << m_handle << m_started.elapsed();
        if (device->facade())
            device->facade()->stopDownload(m_handle);
        clearRunning();
    }
    // Taken by value for the lambda, which compares ids and needs no device pointer.
    const quint64 id = quint64(device->m_ID);
    dropWhere([id](const downInfo* i) { return !i->channel || i->channel->m_deviceId == id; });
}

void alarmDownloadRec::StopAlarmRecordForDelChannel(ztChannelData* channel)
{
    if (!channel)
        return;
    if (m_handle && m_channel == channel) {
        qCDebug(ztDebugLog) << "StopAlarmRecordForDelChannel" << m_handle << m_started.elapsed();
        if (m_device && m_device->facade())
            m_device->facade()->stopDownload(m_handle);
        clearRunning();
    }
    dropWhere([channel](const downInfo* i) { return !i->channel || i->channel == channel; });
}

void alarmDownloadRec::StopAlarmRecordForLogout(DeviceIteminfo* device)
{
    if (!device)
        return;
    m_stoppedFor.append(device->m_ID);
    // Its end never comes after the logout: the file so far is kept and
    // indexed, the row shows the download as failed, the next one goes on.
    if (m_handle && m_device == device && m_running)
        finish(m_running, false);
}

// The running request is in the queue as well, so it is skipped in the loop and deleted once,
// after stop. No row gets an outcome, but stop still completes the index row of the running file.
void alarmDownloadRec::stopDownload()
{
    downInfo* running = m_running;
    for (downInfo* info : m_queue)
        if (info != running)
            delete info;
    m_queue.clear();
    stop();
    delete running;
    m_running = nullptr;
}
