/*
 * Keeps the index of alarm and manual recordings in the "Local" database, one table for each day.
 * A recording begins as a pending row, one per channel, which is written at once without an end
 * time and gets its times by its id when the recording ends. The remaining methods search, delete
 * and pick out old rows, and pass the rules for table names and ages to
 * ZTLocalRecordFileInfoTable. A row's ID carries the state between them: 0 means not yet written.
 * Row objects belong to the thread that made them, so those made in a database job are moved to
 * the thread that will use them.
 */
#include "ztlocalalarmrecordfileinfotable.h"

#include "databasework.h"
#include "localrecordschedulemodelmng.h"
#include "model_servicelocator.h"
#include "ztclock.h"
#include "ztdevevents.h"
#include "ztlocalrecordfileinfotable.h"
#include "ztlocalrecordoperator.h"
#include "ztsqlstatement.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSqlQuery>
#include <QThread>


namespace {

const QString kBase = QStringLiteral("TLocalAlarmRecordFileInfo");
// The order is a contract with readAlarmRow, which reads the columns by number, 0 to 7. A new
// column goes at the end, with a matching line there.
const QString kColumns = QStringLiteral("ID, GroupDevId, ChannelId, filePath ,StartTime, EndTime, Factory, AlarmType");

DataBaseWrap* localDB()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Local"));
}

// Returns a new object that the caller owns. It reads the query's current record, so next() must
// have succeeded before. The complete flag is not set here.
ZTLocalRecordFileInfo* readAlarmRow(const QSqlQuery& q)
{
    auto* row = new ZTLocalRecordFileInfo;
    row->ID = q.value(0).toULongLong();
    row->GroupDevId = q.value(1).toULongLong();
    row->ChannelId = q.value(2).toULongLong();
    row->filePath = q.value(3).toString();
    row->StartTime = ZTLocalRecordFileInfo::timeFromText(q.value(4));
    row->EndTime = ZTLocalRecordFileInfo::timeFromText(q.value(5));
    row->Factory = q.value(6).toInt();
    row->AlarmType = q.value(7).toInt();
    return row;
}

// Walks the query from its present position to the end and adds to the list without clearing it.
// It must run on the thread that makes the rows, as only that thread may move them to the owner.
void appendAlarmRows(QSqlQuery* q, QList<ZTLocalRecordFileInfo*>& rows, QThread* owner)
{
    while (q->next()) {
        ZTLocalRecordFileInfo* row = readAlarmRow(*q);
        row->moveToThread(owner);
        rows.append(row);
    }
}

// A row written at the recording's start gets its times by its id.
bool updateRow(ztDataBase* db, const QString& table, const ZTLocalRecordFileInfo* row)
{
    // Only the two times change; the path, channel and alarm type stay as the first insert wrote
    // them.
    ztSqlStatement update(db, QStringLiteral("UPDATE %1 SET StartTime = :StartTime, EndTime = :EndTime WHERE ID = :ID")
                                  .arg(table));
    update.bind(ZTLocalRecordFileInfo::timeValue(row->StartTime))
        .bind(ZTLocalRecordFileInfo::timeValue(row->EndTime))
        .bind(qulonglong(row->ID));
    return update.exec();
}

bool insertRow(ztDataBase* db, const QString& table, ZTLocalRecordFileInfo* row)
{
    ztSqlStatement insert(db, QStringLiteral("INSERT INTO %1 (GroupDevId, ChannelId, filePath ,StartTime,EndTime,"
                                             "Factory,AlarmType) VALUES(:GroupDevId,:ChannelId,:filePath,:StartTime,"
                                             ":EndTime,:Factory,:AlarmType)")
                                  .arg(table));
    insert.bind(qulonglong(row->GroupDevId))
        .bind(qulonglong(row->ChannelId))
        .bind(row->filePath)
        .bind(ZTLocalRecordFileInfo::timeValue(row->StartTime))
        .bind(ZTLocalRecordFileInfo::timeValue(row->EndTime))
        .bind(row->Factory)
        .bind(row->AlarmType);
    if (!insert.exec())
        return false;
    // Marks the row as stored. SQLite gives ids from 1 upwards here, so 0 stays free for a row not
    // yet written, and later writes choose between insert and update by it.
    row->ID = quint64(insert.lastInsertId());
    return true;
}

// Builds the alarm type part of a WHERE clause: the types 3 and 7 give "AlarmType IN(3,7)". The
// text holds nothing but digits taken from numbers, so it can be put into the statement directly.
QString typeCondition(const QList<quint64>& types)
{
    QStringList numbers;
    for (quint64 t : types)
        numbers << QString::number(t);
    // An empty list meets no row.
    return numbers.isEmpty() ? QStringLiteral("0") : QStringLiteral("AlarmType IN(%1)").arg(numbers.join(','));
}

} // namespace

// The registry keeps one as a static object, made before this file's own
// statics: the name is a literal here.
ZTLocalAlarmRecordFileInfoTable::ZTLocalAlarmRecordFileInfoTable(QObject* parent)
    : QObject(parent), m_baseName(QStringLiteral("TLocalAlarmRecordFileInfo"))
{
}

ZTLocalAlarmRecordFileInfoTable::~ZTLocalAlarmRecordFileInfoTable()
{
    // Frees the pending rows without writing their end times. Whoever wants those kept calls
    // getAllToDb before.
    qDeleteAll(pendingRecords);
}

void ZTLocalAlarmRecordFileInfoTable::registerChannel(quint64 channelId)
{
    if (localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng())
        mng->addAlarmManualStrategy(channelId, true);
}

// Takes over the row: it is deleted here later, so the caller must not delete it.
void ZTLocalAlarmRecordFileInfoTable::AddLocalManualRecordToList(ZTLocalRecordFileInfo* row)
{
    if (!row)
        return;
    // A channel has one pending row. A newer one replaces the older object, whose stored record
    // stays in the database. Passing the same object twice must not delete it, hence the second
    // test.
    ZTLocalRecordFileInfo* old = pendingRecords.value(row->ChannelId);
    if (old && old != row)
        delete old;
    pendingRecords.insert(row->ChannelId, row);
    storePending(row);
}

void ZTLocalAlarmRecordFileInfoTable::storePending(ZTLocalRecordFileInfo* row)
{
    // Written at once without an end (an open row): a crash before the end
    // leaves it for the start-up repair instead of losing it.
    if (row->ID != 0)
        return;
    // An empty name means that the path gives no day table. The row then stays pending with ID 0.
    const QString table = getTableName(row->filePath);
    if (table.isEmpty())
        return;
    ensureTable(table);
    // The end time is taken out for the insert only and put back afterwards, so the stored record
    // is open while the object in memory keeps its value.
    const QDateTime end = row->EndTime;
    row->EndTime = QDateTime();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            insertRow(db, table, row);
    });
    row->EndTime = end;
}

void ZTLocalAlarmRecordFileInfoTable::discardPending(quint64 channelId)
{
    // Taken out of the map first, so no deleted pointer stays there. The stored record goes too,
    // if there is one; deleting null is allowed when the channel had no row.
    ZTLocalRecordFileInfo* row = pendingRecords.take(channelId);
    if (row && row->ID != 0)
        delRecordFile(*row);
    delete row;
}

// Closes the pending row of one channel. A channel without one is left alone, and is not
// registered either.
void ZTLocalAlarmRecordFileInfoTable::getChannelToDb(quint64 channelId)
{
    ZTLocalRecordFileInfo* row = pendingRecords.value(channelId);
    if (!row)
        return;
    registerChannel(channelId);
    // A recording that was given no end time ends now. This has to come before the write, which
    // stores the value.
    if (row->EndTime.isNull())
        row->EndTime = ZtClock::now();
    addRecordFile(row);
    pendingRecords.remove(channelId);
    delete row;
}

// Closes the pending rows of all channels in one go, for which addRecordFiles needs a single
// writing call. Unlike addRecordFile, this way makes no rows for extra parts.
void ZTLocalAlarmRecordFileInfoTable::getAllToDb()
{
    if (pendingRecords.isEmpty())
        return;
    // Channels are registered only when the manager has its schedule table object, and channel id
    // 0 is passed over.
    if (localrecordscheduleModelMng* mng = Model_ServiceLocator::getLocalRecSchMng())
        if (mng->alarmAndManualSchedule())
            for (auto it = pendingRecords.cbegin(); it != pendingRecords.cend(); ++it)
                if (it.value()->ChannelId != 0)
                    mng->addAlarmManualStrategy(it.value()->ChannelId, true);
    addRecordFiles();
    // The rows are freed after the write, which reads the same objects. The map then holds dead
    // pointers until clear() empties it.
    qDeleteAll(pendingRecords);
    pendingRecords.clear();
}

// The day comes from the file's path and not from StartTime, so a row's insert, update and delete
// reach the same table as long as its path is unchanged.
QString ZTLocalAlarmRecordFileInfoTable::getTableName(QString path) const
{
    return ZTLocalRecordFileInfoTable::dayTableOfPath(m_baseName, path);
}

void ZTLocalAlarmRecordFileInfoTable::ensureTable(const QString& table)
{
    // IF NOT EXISTS lets this run before every write. The table name is put into the text because
    // SQL can't bind a name as a value.
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            db->execSql(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                       "GroupDevId INTEGER, ChannelId INTEGER, filePath TEXT, StartTime TEXT, "
                                       "EndTime TEXT, Factory INTEGER,AlarmType INTEGER)")
                            .arg(table));
    });
}

// Writes one finished row and a row for each further part of the recording. The row object stays
// with the caller.
bool ZTLocalAlarmRecordFileInfoTable::addRecordFile(ZTLocalRecordFileInfo* row)
{
    if (!row)
        return false;
    const QString table = getTableName(row->filePath);
    if (table.isEmpty())
        return false;
    ensureTable(table);
    // Parts the player began on its own (a size split, a resume after a
    // full disk) get rows of their own; the file's row ends with its file.
    const QList<ZTLocalRecordOperator::PartSpan> parts = ZTLocalRecordOperator::partSpans(row->filePath, &row->EndTime);
    // partSpans was given the address of the row's end time and may change it, so it has to run
    // before the row is written.
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        // A row stored at the start is updated; one that could not be stored then is inserted now.
        ok = row->ID != 0 ? updateRow(db, table, row) : insertRow(db, table, row);
        for (const ZTLocalRecordOperator::PartSpan& part : parts) {
            // A temporary row for the part. Its new ID is dropped with it, and a failed insert of
            // a part does not change the result.
            ZTLocalRecordFileInfo copy;
            copy.GroupDevId = row->GroupDevId;
            copy.ChannelId = row->ChannelId;
            copy.Factory = row->Factory;
            copy.AlarmType = row->AlarmType;
            copy.filePath = part.path;
            copy.StartTime = part.start;
            copy.EndTime = part.end;
            insertRow(db, table, &copy);
        }
    });
    // The result speaks for the main row: its statement must have worked and it must have an id.
    return ok && row->ID != 0;
}

// Writes the pending rows but leaves them in the map; getAllToDb frees them afterwards.
void ZTLocalAlarmRecordFileInfoTable::addRecordFiles()
{
    if (pendingRecords.isEmpty())
        return;
    // Each row goes into the day table of its own file: rows of other days
    // would not be found by their day's search.
    QMap<quint64, ZTLocalRecordFileInfo*> rows = pendingRecords;
    // The table names are settled and the tables made first, as ensureTable makes a database call
    // of its own. One further call then writes all the rows.
    QMap<quint64, QString> tables;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const QString table = getTableName(it.value()->filePath);
        if (table.isEmpty())
            continue;
        ensureTable(table);
        tables.insert(it.key(), table);
    }
    // Read once, so rows without an end time that are closed together get the same one.
    const QDateTime now = ZtClock::now();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            // No day table was found for this row's path; it is not written, and its end time
            // stays as it is.
            if (!tables.contains(it.key()))
                continue;
            ZTLocalRecordFileInfo* row = it.value();
            if (row->EndTime.isNull())
                row->EndTime = now;
            if (row->ID != 0)
                updateRow(db, tables.value(it.key()), row);
            else
                insertRow(db, tables.value(it.key()), row);
        }
    });
}

bool ZTLocalAlarmRecordFileInfoTable::isExistingForTableName(QString table)
{
    return ZTLocalRecordFileInfoTable::isExistingForTableName(table);
}

// Removes the index record only; the recording on the disk is not touched.
bool ZTLocalAlarmRecordFileInfoTable::delRecordFile(const ZTLocalRecordFileInfo& row)
{
    // Ids are counted for each table separately, so ID 5 can exist on several days. The path has
    // to pick the table before the id means anything.
    const QString table = getTableName(row.filePath);
    if (table.isEmpty() || !isExistingForTableName(table))
        return false;
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = ztSqlStatement::run(db, QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table),
                                     {qulonglong(row.ID)});
    });
    return ok;
}

bool ZTLocalAlarmRecordFileInfoTable::delRecordFileByID(QString table, QList<quint64>& ids)
{
    // The name becomes part of the SQL text, so only names of this kind's day tables get through.
    // An empty id list returns false without a statement.
    if (!ZTLocalRecordFileInfoTable::isDayTable(m_baseName, table) || !isExistingForTableName(table) ||
        ids.isEmpty())
        return false;
    QStringList numbers;
    for (quint64 id : ids)
        numbers << QString::number(id);
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        // The ids 4 and 9 give "ID IN (4,9)", one statement for the whole list.
        if (db)
            ok = db->execSql(QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)").arg(table, numbers.join(',')));
    });
    return ok;
}

// Drops a whole day at once. There is no test that the table exists: dropping a missing one fails,
// and the result is false.
bool ZTLocalAlarmRecordFileInfoTable::delTableByName(QString table)
{
    if (!ZTLocalRecordFileInfoTable::isDayTable(m_baseName, table))
        return false;
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = db->execSql(QStringLiteral("DROP TABLE %1").arg(table));
    });
    return ok;
}

// For code that already runs in a database job: it uses the connection it is given and makes no
// call to the worker. The new rows belong to the current thread, so a job that hands them on has
// to move them itself.
void ZTLocalAlarmRecordFileInfoTable::getAllRecordFiles(QList<ZTLocalRecordFileInfo*>& rows, QString table,
                                                        ztDataBase* connection)
{
    if (!connection || !ZTLocalRecordFileInfoTable::isDayTable(kBase, table))
        return;
    if (connection->execSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY StartTime ASC").arg(kColumns, table)))
        appendAlarmRows(connection->getQuery(), rows, QThread::currentThread());
}

// The same read for callers outside a database job. It waits for the worker, and the rows come
// back on the caller's thread.
void ZTLocalAlarmRecordFileInfoTable::getAllRecordFilesEx(QList<ZTLocalRecordFileInfo*>& rows, QString table)
{
    if (!ZTLocalRecordFileInfoTable::isDayTable(m_baseName, table) || !isExistingForTableName(table))
        return;
    QThread* owner = QThread::currentThread();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db && db->execSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY StartTime ASC").arg(kColumns, table)))
            appendAlarmRows(db->getQuery(), rows, owner);
    });
}

// Fills the caller's row with a copy. If the table name is refused or the id is not found, the row
// keeps its old content, so the caller can't take a filled row as proof of a match.
void ZTLocalAlarmRecordFileInfoTable::getRecordFileByID(QString table, quint64 id, ZTLocalRecordFileInfo& row)
{
    if (!ZTLocalRecordFileInfoTable::isDayTable(m_baseName, table))
        return;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->execSql(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3").arg(kColumns, table).arg(id)))
            return;
        if (db->getQuery()->next()) {
            ZTLocalRecordFileInfo* found = readAlarmRow(*db->getQuery());
            row = *found;
            row.AlarmType = found->AlarmType;
            delete found;
        }
    });
}

void ZTLocalAlarmRecordFileInfoTable::getRecordFileByAlarmType(QList<ZTLocalRecordFileInfo*>& rows,
                                                               quint64 channelId, QDateTime from, QDateTime to,
                                                               QList<quint64> alarmTypes, QString table)
{
    // Both tests come before the database call, so a day without recordings simply adds nothing to
    // the list.
    if (!ZTLocalRecordFileInfoTable::isDayTable(m_baseName, table) || !isExistingForTableName(table))
        return;
    QThread* owner = QThread::currentThread();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        // Selects by the start time, both bounds included. For a span from 10:00 to 11:00 a
        // recording from 09:55 to 10:05 is not returned, unlike in searchRecByDay, which tests for
        // overlap.
        ztSqlStatement q(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND ChannelId = ? AND StartTime >= ? AND "
                                            "StartTime <= ? ORDER BY StartTime ASC")
                                 .arg(kColumns, table, typeCondition(alarmTypes)));
        // Bound in the order of the question marks; the type condition has none. The times are
        // compared as text, so the bounds must have the same form as the stored values.
        q.bind(qulonglong(channelId))
            .bind(ZTLocalRecordFileInfo::timeText(from))
            .bind(ZTLocalRecordFileInfo::timeText(to));
        if (q.exec())
            appendAlarmRows(&q.query(), rows, owner);
    });
}

// Gives back one name, not a list: the last day table for "DESC" in any case of letters, the first
// for anything else. Without tables, name is left unchanged.
void ZTLocalAlarmRecordFileInfoTable::getTableNameList(QString& name, QString order)
{
    localDB()->sendSqlexec([&](ztDataBase* db) {
        const QStringList names = ZTLocalRecordFileInfoTable::dayTables(db, m_baseName);
        if (!names.isEmpty())
            name = order.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? names.last() : names.first();
    });
}

bool ZTLocalAlarmRecordFileInfoTable::bOutdateTable(QDate& date, QString& table, int days)
{
    // Uses the same age rule as the other record tables. Both date and table are references that
    // the call may write to.
    return ZTLocalRecordFileInfoTable::bOutdateTable(date, table, days);
}

// Looks at the first day table only and reads its rows if it is past the given number of days. The
// name can come back without rows, for instance when the table is empty, so the caller has to look
// at both.
QString ZTLocalAlarmRecordFileInfoTable::getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days)
{
    QString name;
    QThread* owner = QThread::currentThread();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        const QStringList names = ZTLocalRecordFileInfoTable::dayTables(db, m_baseName);
        if (names.isEmpty())
            return;
        name = names.first();
        QDate day;
        QList<ZTLocalRecordFileInfo*> found;
        if (bOutdateTable(day, name, days))
            getAllRecordFiles(found, name, db);
        // getAllRecordFiles left the rows on the thread of this job. They move to the caller's
        // thread before they are handed over.
        for (ZTLocalRecordFileInfo* row : found)
            row->moveToThread(owner);
        rows += found;
    });
    return name;
}

// Goes on through the day tables until an outdated one has a row whose path begins with one of
// firstChars, and returns the rows of that table alone. An empty name means that none was found.
QString ZTLocalAlarmRecordFileInfoTable::getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days,
                                                             QStringList firstChars)
{
    QString name;
    QThread* owner = QThread::currentThread();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        // A copy of each name, because bOutdateTable takes it by reference and may change it.
        for (QString table : ZTLocalRecordFileInfoTable::dayTables(db, m_baseName)) {
            QDate day;
            if (!bOutdateTable(day, table, days))
                continue;
            if (!db->execSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY StartTime ASC").arg(kColumns, table)))
                continue;
            int taken = 0;
            while (db->getQuery()->next()) {
                ZTLocalRecordFileInfo* row = readAlarmRow(*db->getQuery());
                // Compares the first character of the path, case included: with "D" in the list,
                // "D:/a" is kept and "E:/a" is deleted.
                if (firstChars.contains(row->filePath.left(1))) {
                    row->moveToThread(owner);
                    rows.append(row);
                    ++taken;
                } else {
                    delete row;
                }
            }
            if (taken > 0) {
                name = table;
                // Leaves the lambda, and so ends the loop over the tables; name is already set for
                // the method's own return.
                return;
            }
        }
    });
    return name;
}

quint32 ZTLocalAlarmRecordFileInfoTable::getMonRec(quint64 channelId, QStringList& tables, const QDate& from,
                                                  const QDate& to, ztDataBase* connection)
{
    return ZTLocalRecordFileInfoTable::getMonRec(channelId, tables, from, to, connection);
}

// Returns at once; the answer reaches the receiver as an event with the channel id and the mask.
// The job holds copies of its arguments, since this call has ended by the time it runs.
void ZTLocalAlarmRecordFileInfoTable::searchRecByMon(quint64 channelId, QDate from, QDate to, QObject* receiver)
{
    // Becomes null when the receiver is deleted, in which case no event is posted.
    QPointer<QObject> target(receiver);
    localDB()->postSqlexec([channelId, from, to, target](ztDataBase* db) {
        QStringList names = ZTLocalRecordFileInfoTable::dayTables(db, kBase);
        const quint32 mask = getMonRec(channelId, names, from, to, db);
        if (target)
            QCoreApplication::postEvent(target.data(),
                                        new QLocalPbDataEvent(DevEvent_LocalMonthSearch, channelId, mask, target.data()));
    });
}

// Starts a search and returns. False means that no table matched and no event will come; true
// means that one event follows, even if nothing was found. The rows list must stay alive and
// untouched until then, because the job fills it from the database thread.
bool ZTLocalAlarmRecordFileInfoTable::searchRecByDay(QList<quint64> alarmTypes, quint64 channelId, QDateTime from,
                                                     QDateTime to, QObject* receiver,
                                                     QList<ZTLocalRecordFileInfo*>& rows)
{
    // The table of the span's first day: a span from 31 January 2024 gives
    // "TLocalAlarmRecordFileInfo_20240131".
    const QString own = QStringLiteral("%1_%2").arg(m_baseName, from.toString(QStringLiteral("yyyyMMdd")));
    // The days beside it too, for what lies in the span there: a recording
    // begun before midnight, or under another zone.
    const QStringList tables = ZTLocalRecordFileInfoTable::dayTablesAround(m_baseName, from, to);
    if (tables.isEmpty())
        return false;
    QPointer<QObject> target(receiver);
    // The rows go to the receiver's thread, where the event is handled, and not to the caller's if
    // the two differ.
    QThread* owner = receiver ? receiver->thread() : QThread::currentThread();
    QList<ZTLocalRecordFileInfo*>* out = &rows;
    const QString condition = typeCondition(alarmTypes);
    // Everything is copied into the job; only the result list is reached by its address.
    localDB()->postSqlexec([=](ztDataBase* db) {
        for (const QString& table : tables) {
            if (!db || !db->execSql(QStringLiteral("select %1 from %2 where ChannelId= %3 and %4")
                                        .arg(kColumns, table)
                                        .arg(channelId)
                                        .arg(condition)))
                continue;
            QSqlQuery* q = db->getQuery();
            while (q->next()) {
                // A record whose file is gone from the disk is not reported.
                if (!QFileInfo::exists(q->value(3).toString()))
                    continue;
                ZTLocalRecordFileInfo* row = readAlarmRow(*q);
                // A row that lacks a time is still listed, but not as complete; this is the mark
                // by which the repair picks its rows.
                row->complete = !row->StartTime.isNull() && !row->EndTime.isNull();
                // What lies in the span, whichever day's table holds it: a
                // table's day is the day in the zone it was recorded under.
                // A row without a start yet stays with its own table's day.
                const bool inSpan = row->StartTime.isValid() && row->StartTime <= to &&
                                    (row->EndTime.isNull() || row->EndTime >= from);
                // For a span covering 31 January, a recording from 23:50 on the 30th to 00:10 is
                // kept, as it ends after the start of the span. One from 22:00 to 23:00 on the
                // 30th is dropped. A row without a start is kept only if it comes from the table
                // of the 31st.
                if (!inSpan && (table != own || row->StartTime.isValid())) {
                    delete row;
                    continue;
                }
                row->moveToThread(owner);
                out->append(row);
            }
        }
        // Posted after the last row was added, so the receiver finds the list finished. A failed
        // query or a missing connection does not hold it back.
        if (target)
            QCoreApplication::postEvent(target.data(),
                                        new QLocalPbDataEvent(DevEvent_LocalRecordIndex, channelId, 0, target.data()));
    });
    return true;
}
