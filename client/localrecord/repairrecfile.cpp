/*
 * Finds the missing start and end times of recordings by asking the player library for them on a
 * worker thread. The start-up path goes from repairLocalRecFiles through a database search, whose
 * answer arrives as an event, to a file job and then to one database update. The playback path,
 * repairFile, runs a job over the caller's rows and leaves the database alone. Both jobs end with
 * a queued signal, so the slots that count jobs, free rows and tell the listener run on this
 * object's thread.
 */
#include "repairrecfile.h"
#include "ztdebuglog.h"

#include "databasework.h"
#include "filesearch.h"
#include "model_servicelocator.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztfileworker.h"
#include "ztlocalrecordfileinfotable.h"
#include "ztlocalrecordoperator.h"

#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

repairRecFile::repairRecFile(QObject* parent) : QObject(parent)
{
    // The jobs emit these signals on the worker thread. Queued delivery moves the slots to this
    // object's thread, where they may change m_repairRows and stop the worker without running
    // inside its job.
    connect(this, &repairRecFile::repairFishSig, this, &repairRecFile::repairFishSlot, Qt::QueuedConnection);
    connect(this, &repairRecFile::repairNullFsFishSig, this, &repairRecFile::repairNullFsFishSlot,
            Qt::QueuedConnection);
}

repairRecFile::~repairRecFile()
{
    stopRepairFile();
    qDeleteAll(m_repairRows);
}

void repairRecFile::stopRepairFile()
{
    if (m_pWork)
        m_pWork->stop();
}

// Uses no member, so a job can call it on the worker thread. When it returns false, begin and end
// are untouched. True means that the player gave an answer, not that both times are valid, so
// callers still test isValid.
bool repairRecFile::readFileTimes(const QString& path, QDateTime& begin, QDateTime& end)
{
    char buffer[512];
    std::memset(buffer, 0, sizeof buffer);
    const QByteArray file = path.toUtf8();
    if (devBase::getLocalPlayTime(0, file.constData(), buffer, int(sizeof buffer)) != 0)
        return false;
    // The last byte is forced to 0 because QByteArray reads up to the first zero byte, however
    // much the player wrote.
    buffer[sizeof buffer - 1] = 0;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(buffer));
    if (!doc.isObject() || doc.object().isEmpty())
        return false;
    // The player's texts are UTC; the rows hold local time.
    begin = FileSearch::playTimeToLocal(doc.object().value(QStringLiteral("begin time")).toString());
    end = FileSearch::playTimeToLocal(doc.object().value(QStringLiteral("end time")).toString());
    // The camera's clock against this computer's, as the recorder kept it
    // beside the file it could not close: the row as the close dates it.
    qint64 shiftUs = 0;
    // The shift is kept in microseconds and added in milliseconds: 1500000 moves both times 1500
    // ms later. An invalid time is left as it is.
    if (ZTLocalRecordOperator::storedClockShift(path, shiftUs) && shiftUs != 0) {
        if (begin.isValid())
            begin = begin.addMSecs(shiftUs / 1000);
        if (end.isValid())
            end = end.addMSecs(shiftUs / 1000);
    }
    return true;
}

void repairRecFile::repairLocalRecFiles()
{
    // Drops what an earlier run left. The two lists run in parallel, index by index, so they are
    // emptied together.
    qDeleteAll(m_repairRows);
    m_repairRows.clear();
    m_repairTables.clear();
    // Without the "Local" worker no search would ever answer, and start-up
    // would wait for it for good: there is nothing to repair.
    if (!DataBaseWrap::isWorkerRunning(QStringLiteral("Local"))) {
        // Emitted inside this call, so a listener has to be connected before it asks for the
        // repair.
        emit sendRepairFishToUI();
        return;
    }
    ZTLocalRecordFileInfoTable().searchAllNullRecFile(this, m_repairRows, m_repairTables);
}

void repairRecFile::customEvent(QEvent* event)
{
    // The search started by repairLocalRecFiles has filled the rows and tables by now; the second
    // half of the repair begins here.
    if (int(event->type()) == DevEvent_LocalRecordIndex)
        repairLocalRecFileInfo();
}

void repairRecFile::postJob(std::function<void()> job)
{
    // The worker is made at the first job and kept. After its thread has ended, the next job
    // starts it again, with an empty periodic job.
    if (!m_pWork)
        m_pWork = new ZtFileWorker(this);
    if (!m_pWork->isRunning())
        m_pWork->startWork(0, threadCallback(), false);
    // A plain counter without a lock: postJob and the slots that call jobDone have to run on this
    // object's thread.
    ++m_pendingJobs;
    m_pWork->postWork(job);
}

void repairRecFile::jobDone()
{
    // With two jobs posted the count is 2. The first end leaves 1 and the thread runs on; the
    // second brings it to 0 and stops it.
    if (--m_pendingJobs <= 0) {
        m_pendingJobs = 0;
        if (m_pWork)
            m_pWork->stop();
    }
}

void repairRecFile::repairLocalRecFileInfo()
{
    if (m_repairRows.isEmpty()) {
        emit sendRepairFishToUI();
        return;
    }
    emit repairNullFsCount(m_repairRows.size());
    // One entry for each row, at the same index as m_repairRows and m_repairTables. The job writes
    // through a pointer to this vector, so it must not be resized or cleared until the finishing
    // slot runs.
    m_saveTimes = QVector<QDateTime>(m_repairRows.size());
    // Copies the list but not the rows: the job fills the same objects that the finishing slot
    // reads.
    QList<ZTLocalRecordFileInfo*> rows = m_repairRows;
    QVector<QDateTime>* saveTimes = &m_saveTimes;
    postJob([this, rows, saveTimes]() {
        // Counts repaired rows, not visited ones. With five rows of which one can't be read, the
        // numbers sent are 1 to 4, so the announced total of 5 is not reached.
        int counter = 0;
        for (int i = 0; i < rows.size(); ++i) {
            ZTLocalRecordFileInfo* row = rows.at(i);
            if (row->complete)
                continue;
            // The row's completion is when the recording last wrote the
            // file (before the player's own repair of it writes), so that
            // the day search finds it on its own day.
            const QDateTime written = QFileInfo(row->filePath).lastModified();
            QDateTime begin, end;
            if (!readFileTimes(row->filePath, begin, end))
                continue;
            // The times are stored even if one is invalid, but the row is then not marked
            // complete, and the finishing slot passes it over.
            row->StartTime = begin;
            row->EndTime = end;
            if (begin.isValid() && end.isValid()) {
                (*saveTimes)[i] = written;
                row->complete = true;
                emit repairCurNullFsNumber(++counter);
            }
        }
        emit repairNullFsFishSig();
    });
}

// Runs after the job's last access to the rows, so they can be read and freed here.
void repairRecFile::repairNullFsFishSlot()
{
    jobDone();
    QList<RecFileInfo> infos;
    for (int i = 0; i < m_repairRows.size(); ++i) {
        ZTLocalRecordFileInfo* row = m_repairRows.at(i);
        if (!row->complete)
            continue;
        // Copied by value, so the rows can be deleted before the update is made.
        RecFileInfo info;
        info.tableName = m_repairTables.value(i);
        info.ID = row->ID;
        info.StartTime = row->StartTime;
        info.EndTime = row->EndTime;
        info.SaveTime = m_saveTimes.value(i);
        infos.append(info);
    }
    qDeleteAll(m_repairRows);
    m_repairRows.clear();
    m_repairTables.clear();
    m_saveTimes.clear();
    if (!infos.isEmpty())
        ZTLocalRecordFileInfoTable().updateRecordFile(infos);
    emit sendRepairFishToUI();
}

// Works on the caller's rows by address and writes nothing to the database. Rows that are
// complete, or whose file is not of factory type 0, are passed over.
void repairRecFile::repairFile(QList<ZTLocalRecordFileInfo*>& rows, QDateTime& from, QDateTime& to)
{
    QList<ZTLocalRecordFileInfo*>* list = &rows;
    QDateTime* a = &from;
    QDateTime* b = &to;
    postJob([this, list, a, b]() {
        for (ZTLocalRecordFileInfo* row : *list) {
            if (row->complete || Model_ServiceLocator::getFileFactoryType(row->filePath) != 0)
                continue;
            QDateTime begin, end;
            if (!readFileTimes(row->filePath, begin, end))
                continue;
            // Stored before the overlap test, so a row outside the span also gets its times;
            // complete is what tells the two apart.
            row->StartTime = begin;
            row->EndTime = end;
            // Shown when it overlaps the span: a part opened before the
            // span's start (before midnight) holds some of it too.
            row->complete = begin.isValid() && end.isValid() && begin <= *b && end >= *a;
        }
        emit repairFishSig();
    });
}

void repairRecFile::repairFishSlot()
{
    qCDebug(ztDebugLog) << "repair file end";
    jobDone();
    emit sendRepairFishToUI();
}
