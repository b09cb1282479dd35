/*
 * Keeps recording supplied with a folder that has room and deletes old recordings by the overwrite
 * setting. Each scan first looks for missing folders, then asks whether all usable ones are full.
 * If so, it tries to delete old files below them; otherwise it refreshes the space flags, moves to
 * another folder when needed and removes outdated files. In the shared records, status 2 marks the
 * current folder, 1 an enabled one in waiting and 3 an other folder. Candidate rows are fetched
 * from the index and consumed by delOldVideoFile.
 */
#include "ztlocaldiskmng.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "localrecoperatmodel.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztclock.h"
#include "ztfileworker.h"
#include "ztlocaldiskinfo.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalrecordfileinfo.h"
#include "ztlocalrecordfileinfosmng.h"
#include "ztlocalrecordoperator.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

ZtFileWorker* ztLocalDiskMng::m_pThreadWrap = nullptr;

namespace {

// As used below, -1 deletes nothing, 0 deletes the oldest files once the folders are full, and a
// positive number is an age in days that a file must reach first.
int overwriteMode()
{
    return ZTAppSettings::instance()->overwriteIndex.value();
}

QDate today()
{
    return ZtClock::now().date();
}

QString slashed(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// The closing slash keeps a key such as /mnt/rec/ from matching /mnt/rec2 as a prefix.
QString withSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

ztLocalDiskMng* ztLocalDiskMng::getInstance()
{
    static ztLocalDiskMng* mng = new ztLocalDiskMng;
    return mng;
}

ztLocalDiskMng::ztLocalDiskMng()
{
    // Said on the GUI thread, where the manager lives.
    connect(this, &ztLocalDiskMng::saveFolderMissing, this,
            [](const QString& path) { Msg().error(LoadStringFromID(10400).arg(path)); });
}

// The two candidate lists own their rows, so these are deleted before the lists are cleared. The
// missing-folder members only borrow records of the disk model and are just emptied.
void ztLocalDiskMng::resetState()
{
    qDeleteAll(m_overwrite);
    m_overwrite.clear();
    m_overwriteIds.clear();
    m_overwriteTable.clear();
    qDeleteAll(m_outdated);
    m_outdated.clear();
    m_outdatedIds.clear();
    m_outdatedTable.clear();
    m_scanCounter = 0;
    m_bEveryDirFull = false;
    m_missingNow.clear();
    m_missingTold.clear();
    m_missingCurrent = nullptr;
}

void ztLocalDiskMng::checkSaveFolders()
{
    m_missingNow.clear();
    m_missingCurrent = nullptr;
    QStringList missingPaths;
    for (const ZTSavePathInfo* r : ztLocalRecDiskModel::getInstance()->records()) {
        // makeFolder also tries to create the folder, so one that was merely removed is back
        // within the same scan. Status 3 folders are not created or reported here.
        if ((r->status != 1 && r->status != 2) || ZTLocalDiskInfo::makeFolder(r->path))
            continue;
        // Measured, a missing folder would read as full (or as its parent's
        // volume): it is neither.
        m_missingNow.append(r);
        missingPaths.append(r->path);
        if (!m_missingTold.contains(r->path)) {
            qCDebug(ztDebugLog) << "save folder missing:" << r->path;
            emit saveFolderMissing(r->path);
        }
    }
    m_missingTold = missingPaths; // one that came back is told again when it goes
}

// The worker is created once and reused by later calls.
void ztLocalDiskMng::initDiskMng()
{
    if (!m_pThreadWrap)
        m_pThreadWrap = new ZtFileWorker(this);
    m_pThreadWrap->startWork(3000, [this] { scanDisk(); }, true);
}

QString ztLocalDiskMng::getRecrodDir() const
{
    for (const ZTSavePathInfo* r : ztLocalRecDiskModel::getInstance()->records())
        if (r->status == 2)
            return r->path;
    return QString();
}

void ztLocalDiskMng::scanDisk()
{
    // Held for the whole scan, because the records pass through states in between: a full current
    // folder is set to 1 before getNextDir sets another to 2.
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    checkSaveFolders();
    // A current folder that is missing hands over to the next with room.
    const auto takenOver = [this](const QString& next) {
        // isCurSelDirFull leaves a missing current folder at 2, so without this two records would
        // be current. If no successor is found, it stays current and can resume when it returns.
        if (m_missingCurrent && m_missingCurrent->path != next && m_missingCurrent->status == 2)
            m_missingCurrent->status = 1;
    };
    QStringList fullKeys;
    if (isEveryDirFull(fullKeys)) {
        // Deletion runs only after isNeedDelOldFile has filled the candidates and found them due.
        // A scan that removed something does not report the folders as full.
        const bool removed = isNeedDelOldFile(fullKeys) && delOldVideoFile(m_overwrite, m_overwriteIds, m_overwriteTable);
        // Told once: recording waits until a scan finds room.
        if (!removed && !m_bEveryDirFull) {
            m_bEveryDirFull = true;
            emit diskPathChange(QString());
        }
    } else {
        QString next;
        // Called even when its result is not needed, since it refreshes the hasSpace flags that
        // currentWithSpace and getNextDir read.
        const bool currentFull = isCurSelDirFull();
        if (m_bEveryDirFull) {
            // Room again: the current folder if it has some, else the next.
            next = currentWithSpace();
            if (next.isEmpty())
                getNextDir(next);
            if (!next.isEmpty()) {
                m_bEveryDirFull = false;
                takenOver(next);
                emit diskPathChange(next);
            }
        } else if (currentFull && getNextDir(next)) {
            takenOver(next);
            emit diskPathChange(next);
        }
        if (isNeedDelOutDateFile())
            delOldVideoFile(m_outdated, m_outdatedIds, m_outdatedTable);
    }
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    ztLocalRecDiskModel::getInstance()->setRecording(recorder && recorder->isRecord());
}

// Missing folders count on neither side: with one folder missing and one full, enabled and full
// are both 1 and the result is true. With no enabled folder present it is false. Free space equal
// to the reserve counts as full, matching the test in isCurSelDirFull.
bool ztLocalDiskMng::isEveryDirFull(QStringList& fullKeys)
{
    int enabled = 0, full = 0;
    const quint64 low = quint64(qMax(0, ZTAppSettings::instance()->diskFree.value()));
    for (ZTSavePathInfo* r : ztLocalRecDiskModel::getInstance()->records()) {
        if (r->status == 3 && r->path.isEmpty())
            continue; // an other folder that is not set
        if (missing(r))
            continue; // not used, not full
        const quint64 free = ZTLocalDiskInfo::getDiskFreeSpace(r->path);
        if (r->status == 1 || r->status == 2) {
            ++enabled;
            if (free <= r->reserve) {
                ++full;
                // Candidates come only from below the full folders themselves.
                fullKeys.append(withSlash(slashed(r->path)));
            }
        } else if (r->status == 3 && free <= low) {
            emit diskFullReq(r->path);
        }
    }
    return enabled > 0 && enabled == full;
}

bool ztLocalDiskMng::isNeedDelOldFile(QStringList& fullKeys)
{
    const int mode = overwriteMode();
    if (mode == -1)
        return false;
    ZTLocalRecordFileInfosMng* index = Model_ServiceLocator::getLocalRecFiles();
    // The list survives until delOldVideoFile empties it, so while its first row is not due, later
    // scans do not query the index again.
    if (m_overwrite.isEmpty() && index) {
        m_overwriteIds.clear();
        m_overwriteTable = index->getOldestClosedRecordFiles(m_overwrite, 0, fullKeys);
    }
    if (mode == 0)
        return !m_overwrite.isEmpty();
    // With mode 7, a file saved on the 1st is due from the 8th.
    return !m_overwrite.isEmpty() && m_overwrite.first() &&
           m_overwrite.first()->SaveTime.date().addDays(mode) <= today();
}

bool ztLocalDiskMng::isExistFile(ZTLocalRecordFileInfo* file) const
{
    return file && QFileInfo::exists(file->filePath);
}

// Consumes the candidates: whatever happens to the files, the rows are freed and both lists end
// empty. True means that at least one row was taken, which includes rows whose file was already
// gone.
bool ztLocalDiskMng::delOldVideoFile(QList<ZTLocalRecordFileInfo*>& candidates, QList<quint64>& ids, QString& table)
{
    if (candidates.isEmpty())
        return false;
    if (!candidates.first()) {
        qCDebug(ztDebugLog) << "delOldVideoFile:" << candidates.size();
        qDeleteAll(candidates);
        candidates.clear();
        return false;
    }
    const int mode = overwriteMode();
    // Copied now, because the loops below may delete the first row.
    const QString firstPath = slashed(candidates.first()->filePath);
    bool todayTable = false;
    int taken = 0;
    QList<ZTLocalRecordFileInfo*> kept;
    // Never deleted: a row without times (a file being written, or not
    // repaired yet), a file the recorder writes (indexed with times while
    // it grows) or stopped for want of room, and a file its player could
    // not finish (its journal beside it, until our reader completes it).
    ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
    // Compared with cleaned paths using forward slashes, so the set has to hold that form.
    const QSet<QString> notToTake = recorder ? recorder->keptFiles() : QSet<QString>();
    const auto open = [&notToTake](const ZTLocalRecordFileInfo* f) {
        return f->EndTime.isNull() || f->StartTime.isNull() ||
               notToTake.contains(QDir::cleanPath(slashed(f->filePath))) ||
               QFileInfo::exists(f->filePath + QStringLiteral(".journal"));
    };
    if (mode == 0) {
        // Takes all after the first underscore, so a name ending in _yyyyMMdd yields its day.
        const QDate day = QDate::fromString(table.section(QLatin1Char('_'), 1), QStringLiteral("yyyyMMdd"));
        todayTable = day.isValid() && day == today();
        // Caps one pass at the model's channel count, but at least 1: with 4 channels, at most
        // four rows go and the rest wait for a later scan.
        int limit = 1;
        if (LocalRecOperatModel* m = LocalRecOperatModel::getLocalReModel())
            limit = qMax(1, m->getRecordChs());
        for (int i = 0; i < candidates.size(); ++i) {
            ZTLocalRecordFileInfo* f = candidates.at(i);
            // The order matters: the cap comes first, a row without a file goes unconditionally,
            // and open is asked before delRecFile, which really deletes.
            if (taken < limit && f && (!isExistFile(f) || (!open(f) && delRecFile(f)))) {
                ids.append(f->ID);
                ++taken;
                delete f;
            } else {
                kept.append(f);
            }
        }
    } else {
        for (ZTLocalRecordFileInfo* f : candidates) {
            if (!f)
                continue;
            f->filePath = slashed(f->filePath);
            const bool due = f->SaveTime.date().addDays(mode) <= today();
            // No cap here: each due file goes in one pass, and a row whose file is gone goes even
            // before it is due.
            if (!isExistFile(f) || (due && !open(f) && delRecFile(f))) {
                ids.append(f->ID);
                ++taken;
                delete f;
            } else {
                kept.append(f);
            }
        }
    }
    if (ZTLocalRecordFileInfosMng* index = Model_ServiceLocator::getLocalRecFiles()) {
        // With no row kept, the table is dropped whole and its day folder is tried as well. In
        // mode 0 today's table stays even when emptied, and its rows go by ID.
        if (kept.isEmpty() && !todayTable) {
            index->delTableByName(table);
            delEmptyDir(firstPath);
        } else if (!ids.isEmpty()) {
            index->delRecordFileByID(table, ids);
        }
    }
    ids.clear();
    // Each candidate was either deleted above or moved to kept, so freeing kept and merely
    // clearing candidates avoids a double delete.
    qDeleteAll(kept);
    candidates.clear();
    return taken > 0;
}

// The video goes first; if that fails, its picture, clock shift and the folder flags stay
// untouched and the caller keeps the row. The picture shares the base name: a.mp4 has a.png.
bool ztLocalDiskMng::delRecFile(ZTLocalRecordFileInfo* file)
{
    if (!isExistFile(file))
        return false;
    const QFileInfo info(file->filePath);
    if (!info.absoluteDir().remove(info.fileName()))
        return false;
    const QString path = slashed(file->filePath);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    QFile::remove((dot < 0 ? path : path.left(dot)) + QStringLiteral(".png"));
    ZTLocalRecordOperator::dropClockShift(file->filePath);
    modifyVideoSavePathFlag(path);
    return true;
}

// Goes up two levels, past the day folder: /mnt/rec/<day>/a.mp4 gives /mnt/rec.
QString ztLocalDiskMng::saveFolderOf(const QString& filePath)
{
    const QString day = QFileInfo(slashed(filePath)).path();
    return QFileInfo(day).path();
}

// Marks the folder that just lost a file as having room, until isCurSelDirFull measures it again.
// If no folder is current, because a full one was set back to 1, the first match becomes current,
// so overwriting can go on there. No signal is sent from here.
void ztLocalDiskMng::modifyVideoSavePathFlag(const QString& filePath)
{
    const QString folder = saveFolderOf(filePath);
    QList<ZTSavePathInfo*>& records = ztLocalRecDiskModel::getInstance()->records();
    bool anyCurrent = false;
    for (const ZTSavePathInfo* r : records)
        anyCurrent = anyCurrent || r->status == 2;
    bool made = false;
    for (ZTSavePathInfo* r : records) {
        const QString p = slashed(r->path);
        if (p != folder && p != folder + QLatin1Char('/'))
            continue;
        r->hasSpace = true;
        if (!anyCurrent && !made && r->status == 1) {
            r->status = 2;
            made = true;
        }
    }
}

void ztLocalDiskMng::delEmptyDir(QString filePath)
{
    filePath = slashed(filePath);
    const QString day = filePath.left(filePath.lastIndexOf(QLatin1Char('/')));
    // A path without any slash stops here, since left(-1) returns it whole.
    if (!day.contains(QLatin1Char('/')) || !QFileInfo::exists(QFileInfo(day).path()))
        return;
    // rmdir refuses a folder that still has content, so other recordings of that day are not lost.
    const bool r = QDir().rmdir(day);
    qCDebug(ztDebugLog) << "remove dir:" << day << "r:" << (r ? "true" : "false");
}

void ztLocalDiskMng::delEmptyDir()
{
    for (const ZTSavePathInfo* r : ztLocalRecDiskModel::getInstance()->records()) {
        const QFileInfo info(r->path);
        if (!info.exists())
            continue;
        if (!info.isDir())
            return;
        QDir dir(r->path);
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // Only names that are valid days are considered; other subfolders are left alone.
            if (!QDate::fromString(name, QStringLiteral("yyyyMMdd")).isValid())
                continue;
            if (QDir(dir.filePath(name)).isEmpty() && !dir.rmdir(name))
                qCDebug(ztDebugLog) << "rmdir file failure." << dir.filePath(name);
        }
    }
}

bool ztLocalDiskMng::isCurSelDirFull()
{
    // Runs 1, 2, 0, so the free value for display is renewed on every third call, while hasSpace
    // is renewed on each.
    m_scanCounter = (m_scanCounter + 1) % 3;
    bool curFull = false;
    m_missingCurrent = nullptr;
    ztLocalRecDiskModel* model = ztLocalRecDiskModel::getInstance();
    for (ZTSavePathInfo* r : model->records()) {
        if (missing(r)) {
            r->hasSpace = false;
            if (r->status == 2) {
                m_missingCurrent = r;
                curFull = true;
            }
            continue;
        }
        const quint64 free = ZTLocalDiskInfo::getDiskFreeSpace(r->path);
        if (m_scanCounter == 0)
            r->free = free;
        r->hasSpace = r->reserve < free;
        if (!r->hasSpace && r->status == 2) {
            // A full current folder gives up its place at once, which leaves none current until
            // getNextDir picks one.
            r->status = 1;
            curFull = true;
        }
    }
    if (m_scanCounter == 0)
        emit model->UpdataFreesize();
    return curFull;
}

QString ztLocalDiskMng::currentWithSpace() const
{
    for (const ZTSavePathInfo* r : ztLocalRecDiskModel::getInstance()->records())
        if (r->status == 2 && r->hasSpace)
            return r->path;
    return QString();
}

// Takes the first waiting folder with room in record order and makes it current itself. On
// failure, next is left as it was.
bool ztLocalDiskMng::getNextDir(QString& next)
{
    for (ZTSavePathInfo* r : ztLocalRecDiskModel::getInstance()->records()) {
        if (r->status == 1 && r->hasSpace) {
            r->status = 2;
            next = r->path;
            return true;
        }
    }
    return false;
}

bool ztLocalDiskMng::isNeedDelOutDateFile()
{
    const int n = overwriteMode();
    if (n < 1)
        return false;
    const auto tableDay = [](const QString& t) {
        return QDate::fromString(t.section(QLatin1Char('_'), 1), QStringLiteral("yyyyMMdd"));
    };
    // The remembered table name saves queries: with 7 days and an oldest table of the 5th, the
    // index is not asked again before the 12th.
    if (m_outdatedTable.isEmpty() || (tableDay(m_outdatedTable).isValid() && tableDay(m_outdatedTable).addDays(n) <= today())) {
        qDeleteAll(m_outdated);
        m_outdated.clear();
        m_outdatedIds.clear();
        QList<ZTLocalRecordFileInfo*> rows;
        if (ZTLocalRecordFileInfosMng* index = Model_ServiceLocator::getLocalRecFiles())
            m_outdatedTable = index->getOldestRecordFile(rows, n);
        const QDate d = tableDay(m_outdatedTable);
        // Rows are kept only when their table is due. Otherwise they are freed, and just the table
        // name stays as the marker for later scans.
        if (d.isValid() && d.addDays(n) <= today())
            m_outdated = rows;
        else
            qDeleteAll(rows);
    }
    return !m_outdated.isEmpty() && m_outdated.first() && m_outdated.first()->SaveTime.date().addDays(n) < today();
}
