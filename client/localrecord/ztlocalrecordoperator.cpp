#include "ztlocalrecordoperator.h"
#include "ztjsonnumber.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "filesearch.h"
#include "localrecoperatmodel.h"
#include "localrecordschedulemodelmng.h"
#include "localrecshowmodel.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztclock.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztfileworker.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalrecordfileinfosmng.h"
#include "ztlocalrecordstrategy.h"
#include "zttimescale.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QStorageInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <chrono>

ZtFileWorker* ZTLocalRecordOperator::m_pRecordThreadWrap = nullptr;
int ZTLocalRecordOperator::s_splitMib = 2048;

namespace {

// Clocks this close are one: the wait for the first key frame, a row kept
// to the second. The player takes the same margin.
constexpr qint64 kClockApartUs = 5000000;

QMutex s_createMutex;
ZTLocalRecordOperator* s_recorder = nullptr;
bool s_gone = false;

struct RecorderReaper {
    ~RecorderReaper()
    {
        s_gone = true;
        s_recorder = nullptr; // the process ends; its worker has stopped by now
    }
} s_reaper;

LocalRecOperatModel* table()
{
    return LocalRecOperatModel::getLocalReModel();
}

ZTLocalRecordFileInfosMng* fileIndex()
{
    return Model_ServiceLocator::getLocalRecFiles();
}

ZTLocalRecordStrategy* strategyOf(const ztChannelData* c)
{
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    if (!c || c->m_nRecordStrategyId == -1 || !mng)
        return nullptr;
    return mng->SearchLocalRecordStrategyById(quint64(quint32(c->m_nRecordStrategyId)));
}

} // namespace

ZTLocalRecordOperator* ZTLocalRecordOperator::getLocalRecOperator()
{
    if (!s_recorder && !s_gone) {
        QMutexLocker lock(&s_createMutex);
        if (!s_recorder && !s_gone)
            s_recorder = new ZTLocalRecordOperator;
    }
    return s_recorder;
}

ZTLocalRecordOperator::ZTLocalRecordOperator() : QObject(nullptr)
{
    connect(this, &ZTLocalRecordOperator::SigMsgDiskFull, this, [] { Msg().error(LoadStringFromID(1125)); });
}

bool ZTLocalRecordOperator::running() const
{
    return m_pRecordThreadWrap && m_pRecordThreadWrap->isRunning();
}

DeviceHold ZTLocalRecordOperator::holdOf(ztChannelData* channel) const
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    if (!d)
        return DeviceHold();
    // A logout or an edit frees a facade on the main thread at once: only
    // there may the device's own pointer be read.
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        return DeviceTicket::of(d).hold();
    return m_passTickets.value(d).hold();
}

DeviceHold ZTLocalRecordOperator::streamHold(ztChannelData* channel) const
{
    return m_streamTickets.value(channel).hold();
}

bool ZTLocalRecordOperator::ticketsNow(Tickets& tickets, bool wait)
{
    QMutex* rows = table()->mutex();
    if (wait)
        rows->lock();
    else if (!rows->tryLock())
        return false;
    for (ztChannelData* c : table()->channels()) {
        DeviceIteminfo* d = c ? c->getDevice() : nullptr;
        if (d && !tickets.contains(d))
            tickets.insert(d, DeviceTicket::of(d));
    }
    rows->unlock();
    return true;
}

void ZTLocalRecordOperator::requestPass()
{
    if (!running() || m_passQueued.exchange(true))
        return; // one waits already
    // The worker's job holds the table now: the next request comes soon
    // enough, and the main thread does not wait for a device's work.
    Tickets tickets;
    if (!ticketsNow(tickets, false)) {
        m_passQueued = false;
        return;
    }
    m_pRecordThreadWrap->postWork([this, tickets] {
        m_passQueued = false;
        localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
        if (!mng)
            return;
        QMutexLocker strategies(mng->mutex());
        QMutexLocker rows(table()->mutex());
        // Kept for the jobs posted after it (a stale ticket holds nothing).
        m_passTickets = tickets;
        RecordScheManger();
    });
}

void ZTLocalRecordOperator::RecordScheRun()
{
    if (!m_pRecordThreadWrap) {
        m_pRecordThreadWrap = new ZtFileWorker(this);
        connect(ztLocalDiskMng::getInstance(), &ztLocalDiskMng::diskPathChange, m_pRecordThreadWrap,
                [this](const QString& path) { onDiskPathChange(path); });
    }
    // The pass itself is posted from the main thread, with the tickets of
    // the devices it may call taken there. (A pass posted to a worker that
    // stopped never ran.)
    m_passQueued = false;
    m_pRecordThreadWrap->startWork(
        10000, [this] { QMetaObject::invokeMethod(this, [this] { requestPass(); }, Qt::QueuedConnection); }, true);
}

void ZTLocalRecordOperator::RecordScheManger()
{
    if (!m_bDiskFull)
        finishKeptFiles();
    const QMap<quint64, ztChannelData*> snapshot = table()->channels();
    for (ztChannelData* c : snapshot) {
        DeviceIteminfo* d = c ? c->getDevice() : nullptr;
        if (!c || !d)
            continue;
        if (d->m_RelayMode) {
            emit localRecordStatusChanegeReq(c, 9);
            continue;
        }
        if (d->m_pParamWrap && d->m_pParamWrap->isWirelessDev()) {
            emit localRecordStatusChanegeReq(c, 11);
            continue;
        }
        dropStreamOfGoneFacade(c);
        if (c->m_bPlanStart && m_bDiskFull) {
            // They keep their wish to record; a folder with room resumes them.
            emit localRecordStatusChanegeReq(c, 5);
            continue;
        }
        if (c->m_bPlanStart) {
            if (checkChannelNeedStartOrStopRecord(quint64(quint32(c->m_nRecordStrategyId))) == 0) {
                startRecord(c);
            } else {
                stopRecord(c, 8, true, false);
                m_streams.remove(c);
                emit localRecordStatusChanegeReq(c, 8);
            }
        }
        switchRecordFileForChannel(c);
    }
}

int ZTLocalRecordOperator::planCell(const QDateTime& t)
{
    const int day = t.date().dayOfWeek() % 7;
    return day * 48 + t.time().hour() * 2 + (t.time().minute() > 29 ? 1 : 0);
}

int ZTLocalRecordOperator::checkChannelNeedStartOrStopRecord(quint64 strategyId)
{
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    ZTLocalRecordStrategy* s = mng ? mng->SearchLocalRecordStrategyById(strategyId) : nullptr;
    if (!s || s->RecordType != 0 || !s->plan)
        return -1;
    return (s->plan[planCell(ZtClock::now())] & 1) ? 0 : -1;
}

void ZTLocalRecordOperator::startRecord(ztChannelData* channel)
{
    const DeviceHold dev = holdOf(channel);
    startRecord(channel, dev.facade());
}

void ZTLocalRecordOperator::startRecord(ztChannelData* channel, devBase* dev)
{
    DeviceIteminfo* d = channel->getDevice();
    // An open stream is recorded on its own facade (the pass dropped the
    // streams of gone ones); a new one needs the device's.
    const bool streaming = m_streams.contains(channel);
    if (!d || (!dev && !streaming))
        return;
    if (d->getChState(int(channel->m_chNo)) != 2) {
        emit localRecordStatusChanegeReq(channel, 3);
        return;
    }
    if (streaming) {
        const DeviceHold own = streamHold(channel);
        if (own)
            record(own.facade(), channel);
    } else {
        getPreviewStream(dev, channel);
    }
}

void ZTLocalRecordOperator::getPreviewStream(devBase* dev, ztChannelData* channel)
{
    const ZTLocalRecordStrategy* s = strategyOf(channel);
    DeviceIteminfo* d = channel->getDevice();
    QJsonObject req;
    req.insert(QStringLiteral("channel"), int(channel->m_chNo));
    req.insert(QStringLiteral("stream type"),
               s && s->LocalRecordStreamType != 0 ? QStringLiteral("sub stream") : QStringLiteral("main stream"));
    req.insert(QStringLiteral("auto connect"),
               d && d->m_pParamWrap ? d->m_pParamWrap->isSupportAutoConnect(quint64(channel->m_chNo)) : false);
    const QByteArray json = QJsonDocument(req).toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = channel;
    params.json = json.constData();
    void* handle = dev->startPreview(params);
    if (!handle) {
        emit localRecordStatusChanegeReq(channel, 4);
        return;
    }
    m_streams.insert(channel, handle);
    m_streamTickets.insert(channel, DeviceTicket(dev));
    record(dev, channel);
}

bool ZTLocalRecordOperator::dropStreamOfGoneFacade(ztChannelData* channel)
{
    if (!m_streams.contains(channel) || m_streamTickets.value(channel).alive())
        return false;
    // The old facade's logout ended the session; its handle, handed to the
    // new facade, could name another caller's session that took its address
    // (a settings window's live picture, another channel's recording) and
    // stop or record that one instead.
    if (m_files.contains(channel)) {
        followSplitParts(channel, true);
        writeTimes(channel, m_files.value(channel), 0, 0, false);
        emit localRecordStatusChanegeReq(channel, 4);
    }
    qInfo() << "record stream of a facade gone, channel" << channel->m_id;
    m_startResults.remove(channel);
    m_files.remove(channel);
    m_streams.remove(channel);
    m_streamTickets.remove(channel);
    return true;
}

QString ZTLocalRecordOperator::getFileName(ztChannelData* channel, QDateTime time, QString savePath)
{
    if (savePath.isEmpty() || !channel)
        return QString();
    if (!savePath.endsWith(QLatin1Char('/')))
        savePath += QLatin1Char('/');
    QString suffix;
    const int vendor = Model_ServiceLocator::getChFactoryType(channel);
    if (vendor == 1)
        suffix = QStringLiteral("_hik");
    else if (vendor == 2)
        suffix = QStringLiteral("_dh");
    switch (ZTAppSettings::instance()->recordType.value()) {
    case 0: suffix += ZTAppSettings::instance()->m_bLfRecordFiles ? QStringLiteral(".lf") : QStringLiteral(".rf"); break;
    case 1: suffix += QStringLiteral(".avi"); break;
    case 2: suffix += QStringLiteral(".mp4"); break;
    default: return QString();
    }
    QString name = channel->itemName();
    for (QChar bad : {QChar('/'), QChar(':'), QChar('\\'), QChar('*'), QChar('<'), QChar('>'), QChar('|'),
                      QChar('"'), QChar('\n')})
        name.replace(bad, QLatin1Char('_'));
    // A recording restarted within the second its last file began would get
    // that file's name, and the player overwrites what it opens: the name
    // takes the next free second instead.
    for (int later = 0; later < 60; ++later) {
        const QDateTime at = time.addSecs(later);
        QString path = savePath + at.toString(QStringLiteral("yyyyMMdd"));
        if (!QDir(path).exists() && !QDir().mkpath(path))
            return QString();
        path += QLatin1Char('/') + QString::number(channel->m_id) + QLatin1Char('_') + name + QLatin1Char('_') +
                at.toString(QStringLiteral("yyyyMMddHHmmss")) + suffix;
        if (!QFileInfo::exists(path))
            return path;
    }
    return QString();
}

void ZTLocalRecordOperator::record(devBase* dev, ztChannelData* channel)
{
    const QDateTime start = ZtClock::now();
    void* handle = m_streams.value(channel, nullptr);
    if (!handle || m_files.contains(channel))
        return;
    QString path = getFileName(channel, start, table()->savePath());
    if (path.isEmpty()) {
        emit localRecordStatusChanegeReq(channel, 6);
        return;
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QJsonObject req;
    req.insert(QStringLiteral("file name"), path);
    req.insert(QStringLiteral("max single file size"), s_splitMib);
    const QByteArray json = QJsonDocument(req).toJson(QJsonDocument::Indented);
    const int result = dev->startRecord(handle, json.constData());
    m_startResults.insert(channel, result);
    if (result != 0) {
        // Nothing is written: the row says so, and the stream (its session
        // may have been ended under us) is opened anew on the next pass.
        emit localRecordStatusChanegeReq(channel, 4);
        m_startResults.remove(channel);
        m_streams.remove(channel);
        m_streamTickets.remove(channel);
        dev->stopPreview(handle);
        return;
    }
    emit localRecordStatusChanegeReq(channel, 0);
    if (ZTLocalRecordFileInfosMng* index = fileIndex())
        delete index->addRecordFile(channel, path);
    m_files.insert(channel, OpenFile{start, path});
}

void ZTLocalRecordOperator::writeTimes(ztChannelData* channel, const OpenFile& file, quint64 begin, quint64 end,
                                       bool defer)
{
    ZTLocalRecordFileInfosMng* index = fileIndex();
    if (!index)
        return;
    const int vendor = Model_ServiceLocator::getChFactoryType(channel);
    if (vendor == 1 || vendor == 2) {
        QDateTime endTime;
        if (!getFileTime(vendor, file.path, file.start, endTime))
            return;
        // Read as the file closes: the camera's last stamp is now here.
        const QDateTime now = ZtClock::now();
        if (qAbs(endTime.msecsTo(now)) >= kClockApartUs / 1000)
            endTime = now;
        defer ? index->addStopFiles(channel, file.start, endTime) : index->updateVideoTimes(channel, file.start, endTime);
        return;
    }
    // No span from the player (its session went, nothing came back): the
    // file's own range. A file that holds nothing goes, with its row; one
    // that holds what could not be finished (a full disk, a drive gone)
    // keeps its row without times, and the start-up repair reads it.
    const QString written = file.current.isEmpty() ? file.path : file.current;
    const bool fresh = begin != 0 && end != 0;
    if (!fresh && !fileSpan(written, begin, end)) {
        if (!holdsWhatWasWritten(written) && index->discardOpenFile(channel)) {
            QFile::remove(written);
            dropClockShift(file.path);
        }
        return;
    }
    const qint64 shift = file.shiftKnown ? file.shiftUs : clockShiftUs(file, begin, end, fresh);
    begin = quint64(qint64(begin) + shift);
    end = quint64(qint64(end) + shift);
    defer ? index->addStopFiles(channel, begin, end) : index->updateVideoTimes(channel, begin, end);
    // Dated in order: nothing left for a repair to date.
    dropClockShift(file.path);
}

qint64 ZTLocalRecordOperator::clockShiftUs(const OpenFile& file, quint64 beginUs, quint64 endUs, bool fresh)
{
    const qint64 client =
        fresh ? FileSearch::changeQDateTimeToQuint64(ZtClock::now()) : FileSearch::changeQDateTimeToQuint64(file.start);
    const qint64 shift = client - qint64(fresh ? endUs : beginUs);
    return qAbs(shift) < kClockApartUs ? 0 : shift;
}

void ZTLocalRecordOperator::noteClockShift(ztChannelData* channel, devBase* dev)
{
    auto it = m_files.find(channel);
    void* handle = m_streams.value(channel, nullptr);
    qint64 systemShift = 0;
    if (it == m_files.end() || !handle || !dev || !dev->recordClockShift(handle, systemShift))
        return;
    // The player's clock is the system's; rows are dated by this program's.
    const qint64 apart = qint64(FileSearch::changeQDateTimeToQuint64(ZtClock::now())) -
                         QDateTime::currentMSecsSinceEpoch() * 1000;
    const qint64 shift = systemShift + apart;
    const qint64 kept = qAbs(shift) < kClockApartUs ? 0 : shift;
    if (!it->shiftKnown || it->shiftUs != kept || !QFileInfo::exists(clockShiftFile(it->path)))
        keepClockShift(it->path, kept);
    it->shiftUs = kept;
    it->shiftKnown = true;
}

QString ZTLocalRecordOperator::clockShiftFile(const QString& path)
{
    return path + QStringLiteral(".clock");
}

bool ZTLocalRecordOperator::storedClockShift(const QString& path, qint64& shiftUs)
{
    QFile f(clockShiftFile(path));
    if (!f.open(QIODevice::ReadOnly)) {
        // A split part: the recording's own name without the part's suffix.
        static const QRegularExpression part(QStringLiteral("_\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}(\\.[^./]+)$"));
        const QRegularExpressionMatch m = part.match(path);
        if (!m.hasMatch())
            return false;
        f.setFileName(clockShiftFile(path.left(m.capturedStart()) + m.captured(1)));
        if (!f.open(QIODevice::ReadOnly))
            return false;
    }
    bool ok = false;
    const qint64 v = QString::fromLatin1(f.read(32)).trimmed().toLongLong(&ok);
    // More than a few days apart is not a clock someone set: a broken file.
    if (!ok || qAbs(v) > 7ll * 24 * 3600 * 1000000)
        return false;
    shiftUs = v;
    return true;
}

void ZTLocalRecordOperator::keepClockShift(const QString& path, qint64 shiftUs)
{
    QSaveFile f(clockShiftFile(path));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QByteArray::number(shiftUs) + '\n');
        f.commit();
    }
}

void ZTLocalRecordOperator::dropClockShift(const QString& path)
{
    QFile::remove(clockShiftFile(path));
}

bool ZTLocalRecordOperator::holdsWhatWasWritten(const QString& path)
{
    // The player's journal beside a file it could not finish.
    return QFileInfo(path).size() > 0 || QFileInfo(path + QStringLiteral(".journal")).size() > 0;
}

bool ZTLocalRecordOperator::unfinished(const QString& path)
{
    if (QFileInfo::exists(path + QStringLiteral(".journal")))
        return true;
    if (!path.endsWith(QStringLiteral(".avi")))
        return false;
    // The header's flags: the index bit is set once the index is written.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(44))
        return false;
    const QByteArray flags = f.read(1);
    return flags.size() == 1 && !(quint8(flags.at(0)) & 0x10);
}

bool ZTLocalRecordOperator::fileSpan(const QString& path, quint64& beginUs, quint64& endUs)
{
    QByteArray buffer(512, '\0');
    if (path.isEmpty() || devBase::getLocalPlayTime(0, path.toUtf8().constData(), buffer.data(), buffer.size()) != 0)
        return false;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(buffer.constData())).object();
    const double b = o.value(QStringLiteral("begin time millisecond")).toDouble();
    const double e = o.value(QStringLiteral("end time millisecond")).toDouble();
    if (b <= 0 || e < b)
        return false;
    beginUs = quint64(b) * 1000;
    endUs = quint64(e) * 1000;
    return true;
}

QStringList ZTLocalRecordOperator::splitParts(const QString& path)
{
    const QFileInfo info(path);
    const QString base = info.completeBaseName(), ext = info.suffix();
    static const QRegularExpression suffix(QStringLiteral("^_\\d{4}-\\d{2}-\\d{2}-\\d{2}-\\d{2}-\\d{2}$"));
    QStringList parts;
    if (base.isEmpty() || ext.isEmpty())
        return parts;
    const QStringList names = info.dir().entryList({base + QStringLiteral("_*.") + ext}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString middle = name.mid(base.size(), name.size() - base.size() - ext.size() - 1);
        if (suffix.match(middle).hasMatch())
            parts << info.dir().filePath(name);
    }
    return parts;
}

QList<ZTLocalRecordOperator::PartSpan> ZTLocalRecordOperator::partSpans(const QString& path, QDateTime* ownEnd)
{
    QList<PartSpan> out;
    const QStringList parts = splitParts(path);
    if (parts.isEmpty())
        return out;
    quint64 begin = 0, end = 0;
    if (ownEnd && fileSpan(path, begin, end))
        *ownEnd = FileSearch::changeQuint64ToTime(end);
    for (const QString& part : parts)
        if (fileSpan(part, begin, end))
            out << PartSpan{part, FileSearch::changeQuint64ToTime(begin), FileSearch::changeQuint64ToTime(end)};
    return out;
}

void ZTLocalRecordOperator::followSplitParts(ztChannelData* channel, bool closing)
{
    auto it = m_files.find(channel);
    ZTLocalRecordFileInfosMng* index = fileIndex();
    if (it == m_files.end() || !index)
        return;
    const QStringList parts = splitParts(it->path);
    int followed = it->parts;
    for (int i = it->parts; i < parts.size(); ++i) {
        // The part before may still be being finished when the next one
        // appears: its range is read again at the next pass. Once the
        // recording is closed, a part without a readable range keeps its
        // row for the start-up repair.
        quint64 begin = 0, end = 0;
        if (fileSpan(i == 0 ? it->path : parts.at(i - 1), begin, end)) {
            // Every part of the recording on the one difference of clocks.
            if (!it->shiftKnown) {
                quint64 first = begin, last = end;
                if (i == 0 || fileSpan(it->path, first, last))
                    it->shiftUs = clockShiftUs(*it, first, last, false);
                it->shiftKnown = true;
            }
            index->updateVideoTimes(channel, quint64(qint64(begin) + it->shiftUs), quint64(qint64(end) + it->shiftUs));
        } else if (!closing) {
            it->current = parts.last(); // the part that grows, for the stall check
            break;
        }
        delete index->addRecordFile(channel, parts.at(i));
        it->current = parts.at(i);
        followed = i + 1;
    }
    it->parts = qMax(it->parts, followed);
}

bool ZTLocalRecordOperator::stalled(ztChannelData* channel)
{
    constexpr qint64 kStallMs = 30000;
    auto it = m_files.find(channel);
    if (it == m_files.end())
        return false;
    const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    const qint64 size = QFileInfo(it->current.isEmpty() ? it->path : it->current).size();
    if (size != it->size) {
        it->size = size;
        it->grewAt = now;
        return false;
    }
    return now - it->grewAt > kStallMs;
}

void ZTLocalRecordOperator::switchRecordFileForChannel(ztChannelData* channel)
{
    void* handle = m_streams.value(channel, nullptr);
    const DeviceHold held = streamHold(channel);
    devBase* dev = held.facade();
    if (!handle || !m_files.contains(channel) || !dev)
        return;
    noteClockShift(channel, dev);
    followSplitParts(channel, false);
    if (stalled(channel)) {
        // The stream gives nothing (it may have been ended under us): the
        // row must not say recording, and the next pass opens a new stream.
        stopRecord(channel, 4, false, false);
        m_streams.remove(channel);
        return;
    }
    OpenFile file = m_files.value(channel);
    const QDateTime now = ZtClock::now();
    if (file.start.date() == now.date()) {
        const ZTLocalRecordStrategy* s = strategyOf(channel);
        // The file's minutes follow the time scale, as the pass does.
        if (!s || file.start.msecsTo(now) < ZtTimeScale::ms(qint64(s->switchFileTime) * 60000))
            return;
    }
    // Stopped whatever the answer: a failure means frames were lost, and
    // the file keeps the span of what was written.
    ZTRecordParam param;
    noteClockShift(channel, dev);
    dev->stopRecordEx(handle, param);
    followSplitParts(channel, true);
    file = m_files.value(channel);
    writeTimes(channel, file, param.beginTime, param.endTime, false);
    m_startResults.remove(channel);
    m_files.remove(channel);
    record(dev, channel);
}

bool ZTLocalRecordOperator::endTimeFromReply(const QByteArray& reply, QDateTime& end)
{
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    if (o.isEmpty())
        return false;
    const QJsonValue ms = o.value(QStringLiteral("end time millisecond"));
    if (ms.isDouble() && ms.toDouble() > 0) {
        end = QDateTime::fromMSecsSinceEpoch(jsonWhole(ms)).toLocalTime();
        return true;
    }
    QDateTime t = QDateTime::fromString(o.value(QStringLiteral("end time")).toString(),
                                        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        return false;
    t.setTimeSpec(Qt::UTC);
    end = t.toLocalTime();
    return true;
}

bool ZTLocalRecordOperator::getFileTime(int vendor, QString filePath, QDateTime, QDateTime& end)
{
    QByteArray buffer(512, '\0');
    if (devBase::getLocalPlayTime(unsigned(vendor), filePath.toUtf8().constData(), buffer.data(), buffer.size()) != 0)
        return false;
    return endTimeFromReply(QByteArray(buffer.constData()), end);
}

void ZTLocalRecordOperator::stopRecord(ztChannelData* channel, int status, bool silent, bool deferIndexWrite)
{
    if (!channel)
        return;
    if (dropStreamOfGoneFacade(channel))
        return;
    const DeviceHold held = streamHold(channel);
    devBase* dev = held.facade();
    void* handle = m_streams.value(channel, nullptr);
    const bool started = m_startResults.contains(channel) && m_startResults.value(channel) == 0;
    if (handle && started && dev) {
        ZTRecordParam param;
        noteClockShift(channel, dev);
        dev->stopRecordEx(handle, param);
        followSplitParts(channel, true);
        const OpenFile file = m_files.value(channel);
        writeTimes(channel, file, param.beginTime, param.endTime, deferIndexWrite);
        if (!silent)
            emit localRecordStatusChanegeReq(channel, status);
    }
    m_startResults.remove(channel);
    m_files.remove(channel);
    m_streamTickets.remove(channel);
    if (handle && dev)
        dev->stopPreview(handle);
}

void ZTLocalRecordOperator::stopRecordForDelChannel(ztChannelData* channel)
{
    if (!channel)
        return;
    {
        QMutexLocker lock(table()->mutex());
        stopRecord(channel, 2, true, false);
        m_streams.remove(channel);
        table()->removeitem(channel);
    }
    LocalRecShowModel::getRecShowModel()->removeitem(channel);
}

void ZTLocalRecordOperator::InsertNewRow(ztChannelData* channel, int status)
{
    if (!channel)
        return;
    {
        QMutexLocker lock(table()->mutex());
        if (!table()->hasStatus(channel))
            emit localRecordStatusChanegeReq(channel, status);
    }
    emit InsertChannelInfo(channel);
}

void ZTLocalRecordOperator::removeChIdsMap(ztChannelData* channel)
{
    m_streams.remove(channel);
    m_streamTickets.remove(channel);
}

void ZTLocalRecordOperator::forgetChannel(ztChannelData* channel)
{
    m_streams.remove(channel);
    m_streamTickets.remove(channel);
    m_files.remove(channel);
    m_startResults.remove(channel);
}

bool ZTLocalRecordOperator::isRecord()
{
    QMutexLocker lock(table()->mutex());
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        DeviceIteminfo* d = it.key()->getDevice();
        if (d && d->getChState(int(it.key()->m_chNo)) == 2)
            return true;
    }
    return false;
}

QStringList ZTLocalRecordOperator::filesOf(const OpenFile& f)
{
    return QStringList{f.path} + splitParts(f.path);
}

QSet<QString> ZTLocalRecordOperator::keptFiles()
{
    QMutexLocker lock(table()->mutex());
    QSet<QString> kept = m_keptForRoom;
    for (const OpenFile& f : qAsConst(m_files)) {
        // The file until its first split part is indexed, then the last part
        // indexed (the one written) and any the player began since.
        if (f.parts == 0)
            kept.insert(QDir::cleanPath(f.path));
        const QStringList parts = splitParts(f.path);
        for (int i = qMax(0, f.parts - 1); i < parts.size(); ++i)
            kept.insert(QDir::cleanPath(parts.at(i)));
    }
    return kept;
}

void ZTLocalRecordOperator::keepForRoom(ztChannelData* channel)
{
    auto it = m_files.constFind(channel);
    if (it == m_files.constEnd())
        return;
    for (const QString& f : filesOf(*it))
        m_keptForRoom.insert(QDir::cleanPath(f));
}

void ZTLocalRecordOperator::finishKeptFiles()
{
    // A disk that filled for a moment (another program's file, removed
    // again) never left every folder full: the files its failed writes cut
    // are finished here once their folder has room, as after a full disk.
    static constexpr qint64 kRoom = 4 << 20; // the player's own rule to resume
    for (auto it = m_keptForRoom.begin(); it != m_keptForRoom.end();) {
        const QStorageInfo disk(QFileInfo(*it).absolutePath());
        if (QFileInfo::exists(*it) && (!disk.isValid() || disk.bytesAvailable() < kRoom)) {
            ++it;
            continue;
        }
        quint64 begin = 0, end = 0;
        if (unfinished(*it))
            fileSpan(*it, begin, end); // our reader finishes it (an MP4 drops its journal)
        if (unfinished(*it))
            ++it; // not yet (held, or the disk filled again): the next pass
        else
            it = m_keptForRoom.erase(it);
    }
}

void ZTLocalRecordOperator::onDiskPathChange(const QString& path)
{
    // The stream opens of the pass belong on the recorder's worker.
    if (m_pRecordThreadWrap && m_pRecordThreadWrap->isRunning()) {
        Tickets tickets;
        ticketsNow(tickets, true);
        m_pRecordThreadWrap->postWork([this, path, tickets] {
            m_passTickets = tickets; // the worker's own: only its jobs touch it
            folderChange(path);
        });
    }
}

void ZTLocalRecordOperator::folderChange(const QString& path)
{
    localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng();
    if (!mng)
        return;
    {
        QMutexLocker strategies(mng->mutex());
        QMutexLocker rows(table()->mutex());
        const QList<ztChannelData*> recorded = m_streams.keys();
        for (ztChannelData* c : recorded) {
            // Stopped for want of room: what they wrote is never overwritten
            // to make it.
            if (path.isEmpty())
                keepForRoom(c);
            stopRecord(c, path.isEmpty() ? 5 : 2, false, true);
        }
        m_streams.clear();
        m_streamTickets.clear();
        if (ZTLocalRecordFileInfosMng* index = fileIndex())
            index->saveStopFile();
        if (path.isEmpty()) {
            // The channels stay switched on and wait for room; the message
            // comes once for the whole time every folder is full.
            const bool already = m_bDiskFull;
            m_bDiskFull = true;
            if (!already) {
                emit SigMsgDiskFull();
                emit diskFullChanged(true);
            }
            RecordScheManger();
            return;
        }
        table()->setSavePathLocked(path);
        if (m_bDiskFull) {
            m_bDiskFull = false;
            emit diskFullChanged(false);
        }
        // With room again the files cut by the full disk are finished: our
        // reader completes a file its player could not (and drops its
        // journal); from now on they are recordings like the others.
        for (const QString& kept : qAsConst(m_keptForRoom)) {
            quint64 begin = 0, end = 0;
            if (unfinished(kept))
                fileSpan(kept, begin, end);
        }
        m_keptForRoom.clear();
        RecordScheManger();
    }
    QMetaObject::invokeMethod(ztLocalRecDiskModel::getInstance(), [] {
        QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
        ztLocalRecDiskModel::getInstance()->SwitchPath();
    }, Qt::QueuedConnection);
}

void ZTLocalRecordOperator::closeFailedFile(ztChannelData* channel)
{
    if (dropStreamOfGoneFacade(channel))
        return;
    const DeviceHold held = streamHold(channel);
    devBase* dev = held.facade();
    void* handle = m_streams.value(channel, nullptr);
    if (!handle || !dev || !m_files.contains(channel))
        return;
    // A write that failed (a full disk, a drive gone): what the file holds
    // stays until a folder has room again.
    keepForRoom(channel);
    ZTRecordParam param;
    noteClockShift(channel, dev);
    dev->stopRecordEx(handle, param);
    followSplitParts(channel, true);
    const OpenFile file = m_files.value(channel);
    writeTimes(channel, file, param.beginTime, param.endTime, false);
    m_startResults.remove(channel);
    m_files.remove(channel);
    emit localRecordStatusChanegeReq(channel, 10);
}

void ZTLocalRecordOperator::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_Preview)
        return QObject::customEvent(event);
    auto* e = static_cast<QDevDataEvent*>(event);
    auto* channel = static_cast<ztChannelData*>(e->GetUser());
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(e->GetData() ? e->GetData() : "")).object();
    if (!channel || o.isEmpty())
        return;
    const QString status = o.value(QStringLiteral("status")).toString();
    qCDebug(ztDebugLog).noquote() << "recode status:" << status;
    if (status == QLatin1String("network frame arrieved")) {
        bool open = false;
        {
            QMutexLocker lock(table()->mutex());
            open = m_files.contains(channel);
        }
        if (open)
            emit localRecordStatusChanegeReq(channel, 0);
    } else if (status == QLatin1String("file write failed") || status == QLatin1String("file create failed")) {
        if (m_pRecordThreadWrap && m_pRecordThreadWrap->isRunning())
            m_pRecordThreadWrap->postWork([this, channel] {
                QMutexLocker lock(table()->mutex());
                if (m_files.contains(channel))
                    closeFailedFile(channel);
            });
    }
}
