/*
 * Measures file systems through statvfs and raises signals when space runs low. The static queries
 * share measure, which first climbs to an existing folder and leaves its outputs alone on failure.
 * The timer started by doWork emits a size update on each tick and, if the setting is on, checks
 * the record folder.
 */
#include "ztlocaldiskinfo.h"
#include "ztdebuglog.h"

#include "ztappsettings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QTimerEvent>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// The folder, or the nearest parent of it that exists.
QString existingFolder(const QString& path)
{
    // Cuts one level per turn: with only /mnt present, /mnt/a/b becomes /mnt/a, then /mnt. A
    // single level such as /a ends at the root, and a relative name without a slash ends empty.
    QString p = QDir::cleanPath(path);
    while (!p.isEmpty() && !QFileInfo::exists(p)) {
        const int slash = p.lastIndexOf(QLatin1Char('/'));
        p = slash > 0 ? p.left(slash) : (slash == 0 && p.size() > 1 ? QStringLiteral("/") : QString());
    }
    return p;
}

bool measure(const QString& path, quint64& total, quint64& avail)
{
    struct statvfs st {};
    const QString existing = path.isEmpty() ? QString() : existingFolder(path);
    if (existing.isEmpty() || statvfs(QFile::encodeName(existing).constData(), &st) != 0) {
        qCDebug(ztDebugLog) << "ERROR: Call to GetDiskFreeSpaceEx() failed." << path;
        return false;
    }
    // statvfs counts blocks in f_frsize units. The shift by 20 rounds down to whole MB: 1000000
    // blocks of 4096 bytes give 3906.
    const quint64 unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    total = (unit * quint64(st.f_blocks)) >> 20;
    avail = (unit * quint64(st.f_bavail)) >> 20;
    return true;
}

} // namespace

ZTLocalDiskInfo* ZTLocalDiskInfo::instance()
{
    static ZTLocalDiskInfo* info = new ZTLocalDiskInfo;
    return info;
}

quint64 ZTLocalDiskInfo::getDiskFreeSpace(const QString& path)
{
    quint64 total = 0, avail = 0;
    return measure(path, total, avail) ? avail : 0;
}

bool ZTLocalDiskInfo::getDiskSizeInfo(const QString& path, quint64& total, quint64& free)
{
    quint64 t = 0, a = 0;
    if (!measure(path, t, a))
        return false;
    total = t;
    free = a;
    return true;
}

QPair<quint64, quint64> ZTLocalDiskInfo::getDiskInfo(const QString& path)
{
    quint64 t = 0, a = 0;
    if (!measure(path, t, a))
        return qMakePair(quint64(0), quint64(0));
    return qMakePair(a, t);
}

QString ZTLocalDiskInfo::volumePrefix(const QString& path)
{
    // Searching from index 1 skips a leading slash, so /mnt/rec gives /mnt.
    const int slash = path.indexOf(QLatin1Char('/'), 1);
    return slash < 0 ? path : path.left(slash);
}

bool ZTLocalDiskInfo::makeFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isDir() || (QDir().mkpath(path) && QFileInfo(path).isDir());
}

bool ZTLocalDiskInfo::isSystemDisk(const QString& path)
{
    const QString p = existingFolder(path);
    struct stat folder {}, root {};
    if (p.isEmpty() || stat(QFile::encodeName(p).constData(), &folder) != 0 || stat("/", &root) != 0)
        return false;
    return folder.st_dev == root.st_dev;
}

bool ZTLocalDiskInfo::checkLoaclDiskFreespace(const QString& path)
{
    const quint64 free = getDiskFreeSpace(path);
    // A negative setting counts as 0; cast directly it would become a huge unsigned limit.
    const quint64 low = quint64(qMax(0, ZTAppSettings::instance()->diskFree.value()));
    // 0 also stands for a failed measurement, so it raises no signal. With a limit of 1000, 800 MB
    // asks for the message only, and 250 MB asks for the recording to stop too.
    if (free == 0 || free >= low)
        return false;
    emit showMessageRequest(path);
    if (free < 300)
        emit stopRecordRequest(path);
    return true;
}

void ZTLocalDiskInfo::doWork()
{
    // A second call keeps the running timer. Qt wants timers started and killed on the object's
    // own thread.
    if (!m_timerId)
        m_timerId = startTimer(20000, Qt::CoarseTimer);
}

void ZTLocalDiskInfo::wmQuit()
{
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
}

void ZTLocalDiskInfo::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId)
        return QObject::timerEvent(event);
    emit updateDiskSizeReq();
    if (ZTAppSettings::instance()->isSetDiskFree.value())
        checkLoaclDiskFreespace(ZTAppSettings::instance()->videoPath.value());
}
