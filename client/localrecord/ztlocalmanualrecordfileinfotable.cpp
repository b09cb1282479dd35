/*
 * Keeps manual recordings in the "Local" database over two writes: an insert when the recording
 * starts and an update of the same row once its end is known. insertRow chooses between them by
 * the row's ID, which the first successful insert fills in. Jobs given to sendSqlexec work on the
 * caller's locals by reference, so they rely on that call returning only after the job has run.
 * Jobs given to postSqlexec outlive the calling method and carry copies instead. Rows read back
 * are built inside the job and handed to the thread that will use them.
 */
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztdebuglog.h"

#include "databasework.h"
#include "localrecordschedulemodelmng.h"
#include "model_servicelocator.h"
#include "ztclock.h"
#include "ztlocalrecordoperator.h"
#include "ztdevevents.h"
#include "ztsqlstatement.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSqlQuery>
#include <QThread>

namespace {

DataBaseWrap* localDB()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Local"));
}

const QString kInsert = QStringLiteral("INSERT INTO TLocalManualRecordFileInfo (GroupDevId, ChannelId, filePath ,"
                                       "StartTime,EndTime,Factory)VALUES(:GroupDevId,:ChannelId,:filePath,"
                                       ":StartTime,:EndTime,:Factory)");
// appendRows reads these columns by position, so their order must match its indexes 0 to 6. The
// text ends in an open WHERE that each query completes.
const QString kSelect =
    QStringLiteral("SELECT ID, GroupDevId, ChannelId, filePath, StartTime, EndTime, Factory FROM "
                   "TLocalManualRecordFileInfo WHERE ");
// A channel's recordings that hold some of a span (end, start, start):
// one across midnight is on both its days; one without an end yet from its
// start on.
const QString kOverlap = QStringLiteral("ChannelId = ? AND StartTime <= ? AND (EndTime >= ? OR ((EndTime IS NULL OR "
                                        "EndTime = '') AND StartTime >= ?))");

// Callers check db for null first. For a row that has an ID only the two times are written; a
// changed path or channel does not reach the database this way.
bool insertRow(ztDataBase* db, ZTLocalRecordFileInfo* row)
{
    // A row written at the recording's start gets its times by its id.
    if (row->ID != 0) {
        ztSqlStatement update(db, QStringLiteral("UPDATE TLocalManualRecordFileInfo SET StartTime = :StartTime, "
                                                 "EndTime = :EndTime WHERE ID = :ID"));
        update.bind(ZTLocalRecordFileInfo::timeValue(row->StartTime))
            .bind(ZTLocalRecordFileInfo::timeValue(row->EndTime))
            .bind(qulonglong(row->ID));
        return update.exec();
    }
    ztSqlStatement insert(db, kInsert);
    // Values are bound in the order of the names in kInsert, so a column added there needs its
    // bind at the same place.
    insert.bind(qulonglong(row->GroupDevId))
        .bind(qulonglong(row->ChannelId))
        .bind(row->filePath)
        .bind(ZTLocalRecordFileInfo::timeValue(row->StartTime))
        .bind(ZTLocalRecordFileInfo::timeValue(row->EndTime))
        .bind(row->Factory);
    if (!insert.exec())
        return false;
    // With the ID kept in the object, the next insertRow for it becomes an update and no second
    // row appears.
    row->ID = quint64(insert.lastInsertId());
    return true;
}

// Ids are read as 64-bit numbers: ids past 2^31 must still match.
void appendRows(QSqlQuery& q, QList<ZTLocalRecordFileInfo*>& rows, QThread* owner, bool setComplete,
                int alarmType)
{
    while (q.next()) {
        auto* row = new ZTLocalRecordFileInfo;
        row->ID = q.value(0).toULongLong();
        row->GroupDevId = q.value(1).toULongLong();
        row->ChannelId = q.value(2).toULongLong();
        row->filePath = q.value(3).toString();
        row->StartTime = ZTLocalRecordFileInfo::timeFromText(q.value(4));
        row->EndTime = ZTLocalRecordFileInfo::timeFromText(q.value(5));
        row->Factory = q.value(6).toInt();
        // A row lacking either time is marked not complete; without setComplete the flag stays as
        // the constructor left it.
        if (setComplete)
            row->complete = !row->StartTime.isNull() && !row->EndTime.isNull();
        row->AlarmType = alarmType;
        // Qt lets only an object's current thread push it to another one, so this has to happen
        // here in the job and cannot be left to the receiver.
        row->moveToThread(owner);
        rows.append(row);
    }
}

} // namespace

ZTLocalManualRecordFileInfoTable::ZTLocalManualRecordFileInfoTable(QObject* parent) : QObject(parent) {}

// Frees the rows still pending without writing them; getAllToDb has to run earlier if their ends
// are to be stored.
ZTLocalManualRecordFileInfoTable::~ZTLocalManualRecordFileInfoTable()
{
    qDeleteAll(pendingRecords);
}

void ZTLocalManualRecordFileInfoTable::registerChannel(quint64 channelId)
{
    if (localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng())
        mng->addAlarmManualStrategy(channelId, true);
}

// Takes ownership of row. Another row pending for the same channel is freed, while adding the same
// pointer twice keeps it alive.
void ZTLocalManualRecordFileInfoTable::AddLocalManualRecordToList(ZTLocalRecordFileInfo* row)
{
    if (!row)
        return;
    ZTLocalRecordFileInfo* old = pendingRecords.value(row->ChannelId);
    if (old && old != row)
        delete old;
    pendingRecords.insert(row->ChannelId, row);
    // Written at once without an end (an open row): a crash before the end
    // leaves it for the start-up repair instead of losing it.
    if (row->ID != 0)
        return;
    // The end is taken out for the insert and put back afterwards, so the stored row is open even
    // when the caller has set an end. If the insert fails the ID stays 0, and the later
    // AddManualRecord inserts the whole row instead of updating it.
    const QDateTime end = row->EndTime;
    row->EndTime = QDateTime();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            insertRow(db, row);
    });
    row->EndTime = end;
}

void ZTLocalManualRecordFileInfoTable::discardPending(quint64 channelId)
{
    ZTLocalRecordFileInfo* row = pendingRecords.take(channelId);
    // An ID of 0 means the row never reached the database, so only the object is freed. A channel
    // with nothing pending gives null, and deleting null does nothing.
    if (row && row->ID != 0) {
        const quint64 id = row->ID;
        localDB()->sendSqlexec([&](ztDataBase* db) {
            if (db)
                ztSqlStatement::run(db, QStringLiteral("DELETE FROM TLocalManualRecordFileInfo WHERE ID = :ID"),
                                    {qulonglong(id)});
        });
    }
    delete row;
}

void ZTLocalManualRecordFileInfoTable::getChannelToDb(quint64 channelId, QDateTime endTime)
{
    ZTLocalRecordFileInfo* row = pendingRecords.value(channelId);
    if (!row)
        return;
    registerChannel(channelId);
    // An end already set on the row wins over endTime.
    if (row->EndTime.isNull())
        row->EndTime = endTime;
    // The row is freed only after this call, which reads it inside the job.
    AddManualRecord(row);
    pendingRecords.remove(channelId);
    delete row;
}

void ZTLocalManualRecordFileInfoTable::getAllToDb()
{
    if (pendingRecords.isEmpty())
        return;
    // Channels are registered only while alarmAndManualSchedule() holds, and rows with channel 0
    // are left out; the rows themselves are written in either case.
    if (localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng())
        if (mng->alarmAndManualSchedule())
            for (auto it = pendingRecords.cbegin(); it != pendingRecords.cend(); ++it)
                if (it.value()->ChannelId != 0)
                    mng->addAlarmManualStrategy(it.value()->ChannelId, true);
    AddManualRecord();
    // AddManualRecord() has deleted the objects, so the map holds dangling pointers by now and may
    // only be cleared, not walked or deleted again.
    pendingRecords.clear();
}

void ZTLocalManualRecordFileInfoTable::AddManualRecord(ZTLocalRecordFileInfo* row)
{
    if (!row)
        return;
    // Parts the player began on its own (a size split, a resume after a
    // full disk) get rows of their own; the file's row ends with its file.
    const QList<ZTLocalRecordOperator::PartSpan> parts = ZTLocalRecordOperator::partSpans(row->filePath, &row->EndTime);
    // partSpans received a pointer to the row's EndTime and may have changed it, so it has to run
    // before the row is written here.
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        qCDebug(ztDebugLog) << "manual record row" << ZtClock::now().toString(ZTLocalRecordFileInfo::timeFormat());
        insertRow(db, row);
        for (const ZTLocalRecordOperator::PartSpan& part : parts) {
            // This relies on a new object having ID 0, which makes insertRow add a row for the
            // part instead of updating the recording's own.
            ZTLocalRecordFileInfo copy;
            copy.GroupDevId = row->GroupDevId;
            copy.ChannelId = row->ChannelId;
            copy.Factory = row->Factory;
            copy.filePath = part.path;
            copy.StartTime = part.start;
            copy.EndTime = part.end;
            insertRow(db, &copy);
        }
    });
}

void ZTLocalManualRecordFileInfoTable::AddManualRecord()
{
    // The copy of the map shares the row pointers, so the deletes below also hit what
    // pendingRecords points to.
    const QMap<quint64, ZTLocalRecordFileInfo*> rows = pendingRecords;
    // Read once, so that all rows without an end get the same one.
    const QDateTime now = ZtClock::now();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        // If no transaction can be started, the rows are still written, each on its own and
        // without savepoints.
        const bool inTransaction = db && ztDataBase::beginTransaction(db);
        for (ZTLocalRecordFileInfo* row : rows) {
            if (db) {
                if (row->EndTime.isNull())
                    row->EndTime = now;
                // A failing row must not undo the others.
                if (inTransaction)
                    ztDataBase::beginSavepoint(db, QStringLiteral("manualrow"));
                insertRow(db, row);
                if (inTransaction)
                    ztDataBase::endSavepoint(db, QStringLiteral("manualrow"));
            }
            // Runs without a database too, so the rows are gone after this call whatever happened
            // to the writes.
            delete row;
        }
        if (inTransaction)
            ztDataBase::commitTransaction(db);
    });
}

// Removes rows whose end is at or before the given time. The text is captured by value because the
// job may run after this method has returned.
void ZTLocalManualRecordFileInfoTable::DelManualRecord(QDateTime before)
{
    const QString end = ZTLocalRecordFileInfo::timeText(before);
    localDB()->postSqlexec([end](ztDataBase* db) {
        if (db)
            ztSqlStatement::run(db, QStringLiteral("DELETE FROM TLocalManualRecordFileInfo WHERE EndTime <= :EndTime"),
                                {end});
    });
}

// Removes the table's rows only; the recording files stay on disk. Returns false when there is no
// database or the statement fails.
bool ZTLocalManualRecordFileInfoTable::delAllRecordFiles()
{
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = db->execSql(QStringLiteral("DELETE FROM TLocalManualRecordFileInfo;"));
    });
    return ok;
}

void ZTLocalManualRecordFileInfoTable::GetManualRecordbyChid(QList<ZTLocalRecordFileInfo*>& rows, quint64 channelId,
                                                             QDate from, QDate to)
{
    QThread* owner = QThread::currentThread();
    // Both days count in full: 3 March to 3 March becomes 00:00:00 to 23:59:59 of that day.
    const QString a = ZTLocalRecordFileInfo::timeText(QDateTime(from, QTime(0, 0)));
    const QString b = ZTLocalRecordFileInfo::timeText(QDateTime(to, QTime(23, 59, 59)));
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        // The binds follow kOverlap: span end, span start, span start. For 3 March, a recording
        // from 23:50 on the 2nd to 00:10 on the 3rd matches, as it starts before 23:59:59 and ends
        // after 00:00:00.
        ztSqlStatement q(db, kSelect + kOverlap);
        q.bind(qulonglong(channelId)).bind(b).bind(a).bind(a);
        if (q.exec())
            appendRows(q.query(), rows, owner, true, -1);
    });
}

// Returns before the query has run, so true says only that it was posted. The list must stay
// alive, and should not be read, until DevEvent_LocalRecordIndex arrives.
bool ZTLocalManualRecordFileInfoTable::GetManualRecordbyChid(QList<ZTLocalRecordFileInfo*>& rows, quint64 channelId,
                                                             QDateTime from, QDateTime to, QObject* receiver)
{
    QThread* owner = receiver ? receiver->thread() : QThread::currentThread();
    const QString a = ZTLocalRecordFileInfo::timeText(from);
    const QString b = ZTLocalRecordFileInfo::timeText(to);
    QPointer<QObject> target(receiver);
    // Capturing rows itself with [=] would copy the list, and the results would end up in the
    // copy; the pointer reaches the caller's list.
    QList<ZTLocalRecordFileInfo*>* out = &rows;
    localDB()->postSqlexec([=](ztDataBase* db) {
        if (db) {
            ztSqlStatement q(db, kSelect + kOverlap);
            q.bind(qulonglong(channelId)).bind(b).bind(a).bind(a);
            if (q.exec())
                appendRows(q.query(), *out, owner, true, -2);
        }
        // Sent even when the database is absent or the query failed, so a receiver is not left
        // waiting; the list then simply gains no rows.
        if (target)
            QCoreApplication::postEvent(target.data(),
                                        new QLocalPbDataEvent(DevEvent_LocalRecordIndex, channelId, 0, target.data()));
    });
    return true;
}

void ZTLocalManualRecordFileInfoTable::GetManualRecordbyDevid(QList<ZTLocalRecordFileInfo*>& rows, quint64 deviceId,
                                                              QDateTime from, QDateTime to)
{
    QThread* owner = QThread::currentThread();
    const QString a = ZTLocalRecordFileInfo::timeText(from);
    const QString b = ZTLocalRecordFileInfo::timeText(to);
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        // Unlike the channel queries this one looks at the start alone: a recording that began
        // before the span is left out even if it runs into it. The newest come first.
        ztSqlStatement q(db, kSelect + QStringLiteral("GroupDevId = ? AND StartTime >= ? AND StartTime <= ? "
                                                      "ORDER BY StartTime DESC"));
        q.bind(qulonglong(deviceId)).bind(a).bind(b);
        if (q.exec())
            appendRows(q.query(), rows, owner, false, -1);
    });
}
