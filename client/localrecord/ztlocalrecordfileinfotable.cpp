/*
 * Keeps the index of recorded files in one SQLite table per day, named after the day folder that
 * holds the file. Methods hand a lambda to the Local database: with sendSqlexec they use its
 * results right after the call, while the searches using postSqlexec return at once and post an
 * event to the receiver when their results are ready. Rows handed out are heap objects that belong
 * to the caller and are moved to the thread that will use them. adoptLocalTimes runs three
 * conversions in order to bring the times of older rows to UTC, each noted in a marker table so
 * that it is made once.
 */
#include "ztlocalrecordfileinfotable.h"
#include "ztdebuglog.h"

#include "databasework.h"
#include "filesearch.h"
#include "model_servicelocator.h"
#include "ztclock.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztsqlstatement.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

const QString kBase = QStringLiteral("TLocalRecordFileInfo");
const QString kAlarmBase = QStringLiteral("TLocalAlarmRecordFileInfo");
// readRow fetches these by position, so a change of order or number here needs the same change to
// its indexes 0 to 8.
const QString kColumns =
    QStringLiteral("ID, GroupDevId, ChannelId, filePath ,SaveTime, StartTime, EndTime, Factory ,SaveStartTime");

DataBaseWrap* localDB()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Local"));
}

void post(const QPointer<QObject>& receiver, int type, quint64 first, quint64 second)
{
    // The QPointer turns null when the receiver is destroyed, and then nothing is posted.
    // postEvent takes ownership of the event.
    if (receiver)
        QCoreApplication::postEvent(receiver.data(), new QLocalPbDataEvent(type, first, second, receiver.data()));
}

// Appends the rows of a select of the nine columns, owned by `owner`'s thread.
void appendRows(QSqlQuery* q, QList<ZTLocalRecordFileInfo*>& rows, QThread* owner)
{
    while (q->next()) {
        ZTLocalRecordFileInfo* row = ZTLocalRecordFileInfoTable::readRow(*q);
        // moveToThread can only push an object away from the thread it lives in, so it is done
        // here, where the row was just created.
        row->moveToThread(owner);
        rows.append(row);
    }
}

} // namespace

ZTLocalRecordFileInfoTable::ZTLocalRecordFileInfoTable(QObject* parent)
    : QObject(parent), m_baseName(QStringLiteral("TLocalRecordFileInfo"))
{
}

// Table names cannot be bound like values and go into the SQL text, so this check decides which
// names get there. TLocalRecordFileInfo has 20 characters, and with "_" and eight digits a day
// table has 29. Only digits are required, not a real date: 20241399 passes too.
bool ZTLocalRecordFileInfoTable::isDayTable(const QString& base, const QString& name)
{
    static const QRegularExpression day(QStringLiteral("^[0-9]{8}$"));
    return name.size() == base.size() + 9 && name.startsWith(base) && name.at(base.size()) == QLatin1Char('_') &&
           day.match(name.mid(base.size() + 1)).hasMatch();
}

bool ZTLocalRecordFileInfoTable::isRecordDayTable(const QString& name)
{
    return isDayTable(kBase, name) || isDayTable(kAlarmBase, name);
}

// Takes the folder directly above the file as the day: D:/rec/20240131/a gives the base name
// followed by _20240131. Only "/" separates folders here, so a path written with backslashes alone
// gets no table.
QString ZTLocalRecordFileInfoTable::dayTableOfPath(const QString& base, const QString& path)
{
    QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() < 2) {
        qCDebug(ztDebugLog) << "record file outside a day folder, no index row:" << path;
        return QString();
    }
    parts.removeLast();
    const QString name = QStringLiteral("%1_%2").arg(base, parts.last());
    if (!isDayTable(base, name)) {
        qCDebug(ztDebugLog) << "record file outside a day folder, no index row:" << path;
        return QString();
    }
    return name;
}

QString ZTLocalRecordFileInfoTable::getTableName(QString path) const
{
    return dayTableOfPath(m_baseName, path);
}

// The query must stand on a row of kColumns; the caller owns the result. `complete` is not stored
// but derived: both times must be present and readable.
ZTLocalRecordFileInfo* ZTLocalRecordFileInfoTable::readRow(const QSqlQuery& q)
{
    auto* row = new ZTLocalRecordFileInfo;
    row->ID = q.value(0).toULongLong();
    row->GroupDevId = q.value(1).toULongLong();
    row->ChannelId = q.value(2).toULongLong();
    row->filePath = q.value(3).toString();
    row->SaveTime = ZTLocalRecordFileInfo::timeFromText(q.value(4));
    row->StartTime = ZTLocalRecordFileInfo::timeFromText(q.value(5));
    row->EndTime = ZTLocalRecordFileInfo::timeFromText(q.value(6));
    row->Factory = q.value(7).toInt();
    row->SaveStartTime = ZTLocalRecordFileInfo::timeFromText(q.value(8));
    row->complete = !row->StartTime.isNull() && !row->EndTime.isNull();
    return row;
}

// Creates the day's table with its first file, inserts the row and writes the new ID back into it.
// The result only tests that ID, so it must be 0 on entry. addedTable() stays empty unless the
// insert worked.
bool ZTLocalRecordFileInfoTable::addRecordFile(ZTLocalRecordFileInfo& row)
{
    m_addedTable.clear();
    const QString table = getTableName(row.filePath);
    if (table.isEmpty())
        return false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        db->execSql(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "GroupDevId INTEGER, ChannelId INTEGER, filePath TEXT, SaveTime TEXT, "
                                   "StartTime TEXT, EndTime TEXT, Factory INTEGER, SaveStartTime TEXT)")
                        .arg(table));
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO %1 (GroupDevId, ChannelId, filePath ,SaveTime,StartTime,"
                                                 "EndTime,Factory,SaveStartTime) VALUES(:GroupDevId,:ChannelId,"
                                                 ":filePath,:SaveTime,:StartTime,:EndTime,:Factory,:SaveStartTime)")
                                      .arg(table));
        // The values are bound without names, so their order must follow the placeholders in the
        // INSERT.
        insert.bind(qulonglong(row.GroupDevId))
            .bind(qulonglong(row.ChannelId))
            .bind(row.filePath)
            .bind(ZTLocalRecordFileInfo::timeValue(row.SaveTime))
            .bind(ZTLocalRecordFileInfo::timeValue(row.StartTime))
            .bind(ZTLocalRecordFileInfo::timeValue(row.EndTime))
            .bind(row.Factory)
            .bind(ZTLocalRecordFileInfo::timeValue(row.SaveStartTime));
        if (insert.exec()) {
            // Read inside the lambda, before another insert on this connection can replace it.
            row.ID = quint64(insert.lastInsertId());
            m_addedTable = table;
        }
    });
    return row.ID != 0;
}

namespace {

// Writes the times to the row that table name and ID point to; the ID alone is not enough, since
// each table numbers its own rows. The name must be an alarm day table, the manual table or a
// scheduled day table, otherwise nothing is written.
bool updateOne(ztDataBase* db, const RecFileInfo& info)
{
    // Alarm and manual rows have no save time.
    if (ZTLocalRecordFileInfoTable::isDayTable(kAlarmBase, info.tableName) ||
        info.tableName == QLatin1String("TLocalManualRecordFileInfo")) {
        ztSqlStatement update(db, QStringLiteral("UPDATE %1 set StartTime = :StartTime,EndTime = :EndTime WHERE ID = "
                                                 ":ID;")
                                      .arg(info.tableName));
        update.bind(ZTLocalRecordFileInfo::timeValue(info.StartTime))
            .bind(ZTLocalRecordFileInfo::timeValue(info.EndTime))
            .bind(qulonglong(info.ID));
        return update.exec();
    }
    if (!ZTLocalRecordFileInfoTable::isDayTable(kBase, info.tableName)) {
        qCDebug(ztDebugLog) << "not a record day table:" << info.tableName;
        return false;
    }
    ztSqlStatement update(db, QStringLiteral("UPDATE %1 set StartTime = :StartTime,EndTime = :EndTime,SaveTime = "
                                             ":SaveTime WHERE ID = :ID;")
                                  .arg(info.tableName));
    update.bind(ZTLocalRecordFileInfo::timeValue(info.StartTime))
        .bind(ZTLocalRecordFileInfo::timeValue(info.EndTime))
        .bind(ZTLocalRecordFileInfo::timeValue(info.SaveTime))
        .bind(qulonglong(info.ID));
    return update.exec();
}

} // namespace

bool ZTLocalRecordFileInfoTable::updateRecordFile(RecFileInfo& info)
{
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = updateOne(db, info);
    });
    return ok;
}

void ZTLocalRecordFileInfoTable::updateRecordFile(QList<RecFileInfo> infos)
{
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        // If no transaction can be opened, the rows are still written, each one on its own and
        // without savepoints.
        const bool inTransaction = ztDataBase::beginTransaction(db);
        for (const RecFileInfo& info : infos) {
            // A failing row must not undo the others.
            if (inTransaction)
                ztDataBase::beginSavepoint(db, QStringLiteral("recrow"));
            updateOne(db, info);
            if (inTransaction)
                ztDataBase::endSavepoint(db, QStringLiteral("recrow"));
        }
        if (inTransaction)
            ztDataBase::commitTransaction(db);
    });
}

// Sends a database request of its own; the methods here call it before they send theirs, not from
// inside the lambda.
bool ZTLocalRecordFileInfoTable::isExistingForTableName(QString table)
{
    bool found = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ztSqlStatement q(db, QStringLiteral("select name from sqlite_master where type='table' and name=?;"));
        q.bind(table);
        found = q.exec() && q.query().next();
    });
    return found;
}

// The table is worked out from the file's path, so filePath must still name the day folder under
// which the row was stored.
bool ZTLocalRecordFileInfoTable::delRecordFile(const ZTLocalRecordFileInfo& row)
{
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

bool ZTLocalRecordFileInfoTable::delRecordFileByID(QString table, QList<quint64>& ids)
{
    if (!isDayTable(m_baseName, table) || !isExistingForTableName(table) || ids.isEmpty())
        return false;
    // The IDs are numbers and can be joined into the statement as text: 3 and 8 give "ID IN
    // (3,8)". An empty list was turned away above.
    QStringList numbers;
    for (quint64 id : ids)
        numbers << QString::number(id);
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = db->execSql(QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)").arg(table, numbers.join(',')));
    });
    return ok;
}

// The name check limits the drop to day tables of this object's base name; alarm and manual tables
// are refused.
bool ZTLocalRecordFileInfoTable::delTableByName(QString table)
{
    if (!isDayTable(m_baseName, table))
        return false;
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = db->execSql(QStringLiteral("DROP TABLE %1").arg(table));
    });
    return ok;
}

// Empties the table that carries the plain base name; the day tables keep their rows.
bool ZTLocalRecordFileInfoTable::delAllRecordFiles()
{
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = db->execSql(QStringLiteral("DELETE FROM TLocalRecordFileInfo;"));
    });
    return ok;
}

void ZTLocalRecordFileInfoTable::getAllRecordFilesEx(QList<ZTLocalRecordFileInfo*>& rows, QString table)
{
    if (!isDayTable(m_baseName, table) || !isExistingForTableName(table))
        return;
    // Noted before the lambda, which may run on another thread, so that the rows end up with the
    // caller's thread.
    QThread* owner = QThread::currentThread();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        // The time texts sort in time order. SQLite puts NULL first, so rows without a save time
        // lead the list.
        if (db && db->execSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY SaveTime ASC").arg(kColumns, table)))
            appendRows(db->getQuery(), rows, owner);
    });
}

// `row` stays as it was when the table name is refused or the ID is not found, so the caller has
// to be able to recognise an unfilled row.
void ZTLocalRecordFileInfoTable::getRecordFileByID(QString table, quint64 id, ZTLocalRecordFileInfo& row)
{
    if (!isDayTable(m_baseName, table))
        return;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->execSql(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3").arg(kColumns, table).arg(id)))
            return;
        QSqlQuery* q = db->getQuery();
        if (q->next()) {
            ZTLocalRecordFileInfo* found = readRow(*q);
            row = *found;
            // The assignment above leaves `complete` out, so it is carried over separately.
            row.complete = found->complete;
            delete found;
        }
    });
}

// The yyyyMMdd ending makes name order equal to date order, so the first name is the oldest day. A
// null database or a failed query gives an empty list.
QStringList ZTLocalRecordFileInfoTable::dayTables(ztDataBase* db, const QString& base)
{
    QStringList names;
    if (!db)
        return names;
    ztSqlStatement q(db, QStringLiteral("select name from sqlite_master where type='table' and name like ? "
                                        "ORDER BY name ASC"));
    q.bind(base + QStringLiteral("_%"));
    if (!q.exec())
        return names;
    while (q.query().next()) {
        const QString name = q.query().value(0).toString();
        // Only day tables: the pattern's "_" matches any character.
        if (isDayTable(base, name))
            names << name;
    }
    return names;
}

// Gives a single name: the newest day for "DESC" in upper or lower case, the oldest for any other
// order. Without a day table, `table` keeps what the caller put in.
void ZTLocalRecordFileInfoTable::getTableNameList(QString& table, QString order)
{
    localDB()->sendSqlexec([&](ztDataBase* db) {
        const QStringList names = dayTables(db, m_baseName);
        if (!names.isEmpty())
            table = order.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? names.last() : names.first();
    });
}

// Tells whether a table is old enough for `days`: 0 takes any table, a negative number none. With
// 7, the table of 20240101 is due from 20240108 on, since its day plus 7 is then no later than
// today. For a positive number an unreadable date counts as due. `day` is filled in whatever the
// answer, except for an empty name.
bool ZTLocalRecordFileInfoTable::bOutdateTable(QDate& day, QString& table, int days)
{
    if (table.isEmpty())
        return false;
    day = QDate::fromString(table.section(QLatin1Char('_'), 1), QStringLiteral("yyyyMMdd"));
    if (days == 0)
        return true;
    if (days < 0)
        return false;
    if (!day.isValid())
        return true;
    return day.addDays(days) <= ZtClock::now().date();
}

// Works on the connection passed in, so it can be used inside a lambda that already has one. The
// rows stay with the thread that runs it; a caller from another thread has to get them moved.
void ZTLocalRecordFileInfoTable::getAllRecordFiles(QList<ZTLocalRecordFileInfo*>& rows, QString table, ztDataBase* db)
{
    if (!db || !isDayTable(kBase, table))
        return;
    if (db->execSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY SaveTime ASC").arg(kColumns, table)))
        appendRows(db->getQuery(), rows, QThread::currentThread());
}

// Looks only at the oldest table. Its name is returned even when it is not due yet or has no rows,
// so a caller must look at `rows` as well before acting on the name.
QString ZTLocalRecordFileInfoTable::getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days)
{
    QString name;
    QThread* owner = QThread::currentThread();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        const QStringList names = dayTables(db, m_baseName);
        if (names.isEmpty())
            return;
        name = names.first();
        QDate day;
        QList<ZTLocalRecordFileInfo*> found;
        if (bOutdateTable(day, name, days))
            getAllRecordFiles(found, name, db);
        // getAllRecordFiles left the rows with the thread running this lambda, and they can only
        // be moved on from there.
        for (ZTLocalRecordFileInfo* row : found)
            row->moveToThread(owner);
        rows += found;
    });
    return name;
}

// Goes through the due tables from the oldest on and stops at the first that has a file on one of
// the drives in `firstChars`; "D" matches D:/rec but not d:/rec. The name returned is that
// table's, or empty when none fits. Rows of files still being written are included.
QString ZTLocalRecordFileInfoTable::getOldestRecordFile(QList<ZTLocalRecordFileInfo*>& rows, int days,
                                                        QStringList firstChars)
{
    QString name;
    QThread* owner = QThread::currentThread();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        for (QString table : dayTables(db, m_baseName)) {
            QDate day;
            if (!bOutdateTable(day, table, days))
                continue;
            if (!db->execSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY SaveTime ASC").arg(kColumns, table)))
                continue;
            QSqlQuery* q = db->getQuery();
            int taken = 0;
            while (q->next()) {
                ZTLocalRecordFileInfo* row = readRow(*q);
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
                // Leaves only the lambda; the method then returns the name set above.
                return;
            }
        }
    });
    return name;
}

// Like the search by drive, but matches whole folders and takes closed files only. The folders are
// compared as plain text beginnings, so they need forward slashes and a closing one: "D:/rec"
// would also match D:/rec2/a, while "D:/rec/" does not.
QString ZTLocalRecordFileInfoTable::getOldestClosedRecordFiles(QList<ZTLocalRecordFileInfo*>& rows, int days,
                                                              const QStringList& folders)
{
    QString name;
    QThread* owner = QThread::currentThread();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        for (QString table : dayTables(db, m_baseName)) {
            QDate day;
            if (!bOutdateTable(day, table, days))
                continue;
            // Open files (no times yet) are never offered: they are being written.
            if (!db->execSql(QStringLiteral("SELECT %1 FROM %2 WHERE EndTime IS NOT NULL AND StartTime IS NOT NULL "
                                            "ORDER BY SaveTime ASC")
                                 .arg(kColumns, table)))
                continue;
            QSqlQuery* q = db->getQuery();
            int taken = 0;
            while (q->next()) {
                ZTLocalRecordFileInfo* row = readRow(*q);
                // The replacement works on a copy, so the row keeps its path as stored.
                const QString path = QString(row->filePath).replace(QLatin1Char('\\'), QLatin1Char('/'));
                bool under = false;
                for (const QString& f : folders)
                    under = under || path.startsWith(f);
                if (under) {
                    row->moveToThread(owner);
                    rows.append(row);
                    ++taken;
                } else {
                    delete row;
                }
            }
            if (taken > 0) {
                name = table;
                return;
            }
        }
    });
    return name;
}

namespace {

// The days of [from, to] a recording from start to end touches, as local
// days now: a row's day table is the computer's day when its file opened,
// which a zone changed since may have moved.
void markDays(quint32& mask, const QDateTime& start, const QDateTime& end, const QDate& from, const QDate& to)
{
    // Without a valid end, or with one before the start, only the start day counts. The span is
    // cut to 31 days after the start, so a wrong end cannot mark more. Day n sets bit n - 1: a
    // recording from 30 January 23:50 to 1 February 00:10, asked for January, sets bits 29 and 30
    // and stops at `to`.
    const QDate first = start.date();
    QDate last = end.isValid() && end >= start ? end.date() : first;
    if (first.daysTo(last) > 31)
        last = first.addDays(31);
    for (QDate d = first; d <= last && d <= to; d = d.addDays(1))
        if (d >= from)
            mask |= quint32(1) << (d.day() - 1);
}

} // namespace

// Gathers the days with recordings of a channel into one mask, day n in bit n - 1. The mask holds
// no month, so `from` and `to` should lie in the same one: 3 January and 3 February would share
// bit 2.
quint32 ZTLocalRecordFileInfoTable::getMonRec(quint64 channelId, QStringList& tables, const QDate& from,
                                             const QDate& to, ztDataBase* db)
{
    quint32 mask = 0;
    if (!db)
        return mask;
    for (const QString& table : tables) {
        if (!isRecordDayTable(table))
            continue;
        const QDate day = QDate::fromString(table.section(QLatin1Char('_'), 1), QStringLiteral("yyyyMMdd"));
        // Its own day, and the days its recordings touch now: a day beside
        // the range may hold recordings that are in it in today's zone.
        if (!day.isValid() || day < from.addDays(-1) || day > to.addDays(1))
            continue;
        // SaveStartTime is asked of the scheduled tables only, so the third value may be read only
        // when this is true.
        const bool scheduled = isDayTable(kBase, table);
        // A day is marked by what its rows hold, not by the table's name:
        // after a zone change a table's rows may all lie on the day beside.
        if (!db->execSql(QStringLiteral("select StartTime, EndTime%1 from %2 where ChannelID = %3")
                             .arg(scheduled ? QStringLiteral(", SaveStartTime") : QString(), table)
                             .arg(channelId)))
            continue;
        QSqlQuery* q = db->getQuery();
        while (q->next()) {
            QDateTime start = ZTLocalRecordFileInfo::timeFromText(q->value(0));
            const QDateTime end = ZTLocalRecordFileInfo::timeFromText(q->value(1));
            if (!start.isValid() && scheduled)
                start = ZTLocalRecordFileInfo::timeFromText(q->value(2)); // being written
            // The table may be the one beside the range. Without the range check, a row without
            // times in the table of 31 December would set bit 30 and show up as 31 January.
            if (start.isValid())
                markDays(mask, start, end, from, to);
            else if (day >= from && day <= to)
                mask |= quint32(1) << (day.day() - 1); // no time yet: the day its file opened
        }
    }
    return mask;
}

// The lambda runs after this method has returned, so it takes copies and a guarded pointer to the
// receiver. The mask arrives as the event's second value, and the event is posted even when no day
// is marked.
void ZTLocalRecordFileInfoTable::searchRecByMon(quint64 channelId, QDate from, QDate to, QObject* receiver)
{
    QPointer<QObject> target(receiver);
    localDB()->postSqlexec([channelId, from, to, target](ztDataBase* db) {
        QStringList names = dayTables(db, kBase) + dayTables(db, kAlarmBase);
        const quint32 mask = getMonRec(channelId, names, from, to, db);
        post(target, DevEvent_LocalMonthSearch, channelId, mask);
    });
}

// For a span within 1 March 2024 this looks for the tables of 29 February, 1 March and 2 March and
// returns those that exist. An invalid time or a span over 31 days gives none. Each day costs one
// database request.
QStringList ZTLocalRecordFileInfoTable::dayTablesAround(const QString& base, const QDateTime& from,
                                                         const QDateTime& to)
{
    QStringList names;
    if (!from.isValid() || !to.isValid() || from.daysTo(to) > 31)
        return names;
    for (QDate d = from.date().addDays(-1); d <= to.date().addDays(1); d = d.addDays(1)) {
        const QString table = QStringLiteral("%1_%2").arg(base, d.toString(QStringLiteral("yyyyMMdd")));
        if (isDayTable(base, table) && isExistingForTableName(table))
            names << table;
    }
    return names;
}

// False means that no table exists and no event will come; true means that the event follows, even
// if no row fits. `rows` is filled later through a pointer, so the list must stay alive and be
// left alone until the event arrives.
bool ZTLocalRecordFileInfoTable::searchRecByDay(quint64 channelId, QDateTime from, QDateTime to, QObject* receiver,
                                                QList<ZTLocalRecordFileInfo*>& rows)
{
    // The days beside the span too: a file opened before midnight, or
    // under another zone, holds recordings of this span in its folder's day.
    const QStringList tables = dayTablesAround(m_baseName, from, to);
    if (tables.isEmpty())
        return false;
    QPointer<QObject> target(receiver);
    // The rows go to the receiver's thread, which handles the event, or to the calling thread when
    // there is no receiver.
    QThread* owner = receiver ? receiver->thread() : QThread::currentThread();
    QList<ZTLocalRecordFileInfo*>* out = &rows;
    localDB()->postSqlexec([=](ztDataBase* db) {
        for (const QString& table : tables) {
            if (!db || !db->execSql(QStringLiteral("select %1 from %2 where ChannelId= %3")
                                        .arg(kColumns, table)
                                        .arg(channelId)))
                continue;
            QSqlQuery* q = db->getQuery();
            while (q->next()) {
                // Rows whose file is gone are passed over before an object is made for them.
                if (!QFileInfo::exists(q->value(3).toString()))
                    continue;
                ZTLocalRecordFileInfo* row = readRow(*q);
                // A part being written has no times yet: it goes to the
                // caller incomplete, whose repair reads how far it is written.
                const bool open = !row->complete && row->SaveTime.isNull() && row->SaveStartTime.isValid() &&
                                  row->SaveStartTime <= to;
                // Any overlap counts: a recording from 09:50 to 10:10 belongs to the span 10:00 to
                // 11:00, because it starts before the span's end and ends after its beginning.
                const bool inSpan = row->complete && row->StartTime <= to && row->EndTime >= from;
                if (open || inSpan) {
                    if (open) {
                        // One of the two times may be set without the other; clearing both shows
                        // the caller clearly that the row has none.
                        row->StartTime = QDateTime();
                        row->EndTime = QDateTime();
                    }
                    row->moveToThread(owner);
                    out->append(row);
                } else {
                    delete row;
                }
            }
        }
        post(target, DevEvent_LocalRecordIndex, channelId, 0);
    });
    return true;
}

// Collects the rows that lack a start or an end while their file holds data. The two lists grow in
// step, so with equal lengths at the call, tables[i] names the table of rows[i]; the caller needs
// both, as IDs repeat between tables. Both lists must outlive the call until the event arrives.
void ZTLocalRecordFileInfoTable::searchAllNullRecFile(QObject* receiver, QList<ZTLocalRecordFileInfo*>& rows,
                                                      QStringList& tables)
{
    QPointer<QObject> target(receiver);
    QThread* owner = receiver ? receiver->thread() : QThread::currentThread();
    QList<ZTLocalRecordFileInfo*>* out = &rows;
    QStringList* outTables = &tables;
    localDB()->postSqlexec([=](ztDataBase* db) {
        // Every day table: a row left without times on a day that has a newer
        // table since must still be repaired; so must the open rows of alarm
        // and manual recordings. Whatever its size: a short cut file is
        // finished by the player as well, and stays unreadable until then.
        const QStringList tables =
            dayTables(db, kBase) + dayTables(db, kAlarmBase) + QStringList{QStringLiteral("TLocalManualRecordFileInfo")};
        for (const QString& table : tables) {
            // These columns are fewer than readRow expects and stand at other positions, so the
            // row is filled by hand below.
            if (!db->execSql(QStringLiteral("SELECT ID, GroupDevId, ChannelId, filePath, StartTime, EndTime, Factory "
                                            "FROM %1;")
                                 .arg(table)))
                continue;
            QSqlQuery* q = db->getQuery();
            while (q->next()) {
                const QString path = q->value(3).toString();
                const QFileInfo file(path);
                // A missing or empty file has nothing to take times from. Of the others, only
                // those with a factory type of 0 are kept.
                if (!file.exists() || file.size() == 0 || Model_ServiceLocator::getFileFactoryType(path) != 0)
                    continue;
                // Passed over when both times are there; one missing time is enough to be listed.
                if (!q->value(4).toString().isEmpty() && !q->value(5).toString().isEmpty())
                    continue;
                auto* row = new ZTLocalRecordFileInfo;
                row->ID = q->value(0).toULongLong();
                row->GroupDevId = q->value(1).toULongLong();
                row->ChannelId = q->value(2).toULongLong();
                row->filePath = path;
                row->Factory = q->value(6).toInt();
                row->moveToThread(owner);
                out->append(row);
                outTables->append(table);
            }
        }
        post(target, DevEvent_LocalRecordIndex, 0, 0);
    });
}

// Holds one text for each conversion already made: "local clips", "local" and "utc".
const char ZTLocalRecordFileInfoTable::kTimeBasisTable[] = "TLocalRecordTimeBasis";

namespace {

// An old row's UTC text as local time; anything else as it was.
QVariant utcTextToLocal(const QVariant& v)
{
    // One hour east of UTC, "20240105 23:30:00" becomes "20240106 00:30:00". A text that is not a
    // date and a time comes back unchanged, so a caller can tell by comparing whether there was
    // anything to convert.
    const QString text = v.toString();
    const QStringList parts = text.split(QLatin1Char(' '));
    if (v.isNull() || parts.size() != 2)
        return v;
    const QDate day = QDate::fromString(parts.at(0), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(parts.at(1), QStringLiteral("hh:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return v;
    return QDateTime(day, time, Qt::UTC).toLocalTime().toString(ZTLocalRecordFileInfo::timeFormat());
}

// The moment a record file's first frame carries, as the player reads it;
// invalid when it cannot.
QDateTime fileBegin(const QString& path)
{
    char reply[512] = {};
    if (!QFileInfo::exists(path) || devBase::getLocalPlayTime(0, path.toUtf8().constData(), reply, int(sizeof reply)) != 0)
        return QDateTime();
    // Ends the text even if the reply filled the whole buffer.
    reply[sizeof reply - 1] = 0;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(reply)).object();
    const double ms = o.value(QStringLiteral("begin time millisecond")).toDouble();
    // Milliseconds since the epoch name a moment without any zone, so they come before the text
    // form. A missing key reads as 0 and leads to the text.
    if (ms > 0)
        return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
    return FileSearch::playTimeToLocal(o.value(QStringLiteral("begin time")).toString());
}

// A row's text as the wall-clock time it names, in `spec`.
QDateTime rowWall(const QVariant& v, Qt::TimeSpec spec)
{
    // The same digits can be read in two ways, as UTC or as local time, and callers compare both
    // readings. A null, incomplete or impossible text gives an invalid time.
    const QStringList parts = v.toString().split(QLatin1Char(' '));
    if (v.isNull() || parts.size() != 2)
        return QDateTime();
    const QDate day = QDate::fromString(parts.at(0), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(parts.at(1), QStringLiteral("hh:mm:ss"));
    return day.isValid() && time.isValid() ? QDateTime(day, time, spec) : QDateTime();
}

// Clips recorded from local playback are named "<channel>_3_..." (the
// playback clip's type number).
bool isPlaybackClip(const QString& path)
{
    // The number after the first underscore must be exactly 3: "12_3_a" matches, "12_13_a" does
    // not.
    static const QRegularExpression name(QStringLiteral("^\\d+_3_"));
    return name.match(QFileInfo(path).fileName()).hasMatch();
}

// A clip begins at the key frame before the click that started it.
constexpr qint64 kClipSlackSecs = 120;

// A one-time conversion marked `basis` in the time-basis table: Pending
// with its transaction open, Done (nothing open) when an earlier start made
// it, Failed when the database cannot say.
enum class Once { Failed, Done, Pending };
// The caller writes the mark in the transaction opened here, so a mark can be found only if the
// converted rows were committed with it. After Pending the caller must commit or roll back.
// `basis` goes into the SQL text as it is and has to be a fixed word.
Once beginOnce(ztDataBase* db, const QString& basis)
{
    const QString mark = QString::fromLatin1(ZTLocalRecordFileInfoTable::kTimeBasisTable);
    if (!ztDataBase::beginTransaction(db))
        return Once::Failed;
    // SQLite creates tables inside the transaction too, so the rollbacks below also take back a
    // table made here.
    db->execSql(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Basis TEXT NOT NULL)").arg(mark));
    ztSqlStatement done(db, QStringLiteral("SELECT count(*) FROM %1 WHERE Basis = '%2'").arg(mark, basis));
    if (!done.exec() || !done.query().next()) {
        ztDataBase::rollbackTransaction(db);
        return Once::Failed;
    }
    if (done.query().value(0).toInt() > 0) {
        ztDataBase::rollbackTransaction(db);
        return Once::Done;
    }
    return Once::Pending;
}

} // namespace

// Moves the times of old local-playback clips from UTC digits to local ones and leaves the other
// manual rows as they are. True means the conversion is in place, whether made now or at an
// earlier start.
bool ZTLocalRecordFileInfoTable::adoptLocalClipTimes(ztDataBase* db)
{
    if (!db || !db->isOpen())
        return false;
    const QString mark = QString::fromLatin1(kTimeBasisTable);
    const Once once = beginOnce(db, QStringLiteral("local clips"));
    if (once != Once::Pending)
        return once == Once::Done;
    struct Old {
        qulonglong id;
        QString path;
        QVariant start, end;
    };
    // The rows are gathered first, and the block ends the SELECT before the updates begin, so no
    // read is open on the table being changed.
    QVector<Old> rows;
    {
        ztSqlStatement q(db, QStringLiteral("SELECT ID, filePath, StartTime, EndTime FROM TLocalManualRecordFileInfo"));
        if (q.exec())
            while (q.query().next())
                rows.append({q.query().value(0).toULongLong(), q.query().value(1).toString(), q.query().value(2),
                             q.query().value(3)});
    }
    int converted = 0;
    for (const Old& r : rows) {
        // Earlier builds wrote a local-playback clip's times as the player's
        // UTC wall clock; other manual rows were local from the start. Only
        // a row whose start reads as its file's first frame in UTC, and not
        // in local time, is one of those: rows already local, rows whose
        // file is gone or unreadable stay as they are.
        if (!isPlaybackClip(r.path))
            continue;
        const QDateTime asUtc = rowWall(r.start, Qt::UTC), asLocal = rowWall(r.start, Qt::LocalTime);
        if (!asUtc.isValid())
            continue;
        // This opens the record file, so the checks on name and text come first and spare most of
        // that work for rows that cannot qualify.
        const QDateTime begin = fileBegin(r.path);
        if (!begin.isValid())
            continue;
        // Two hours east of UTC, take a file that begins at 08:00 UTC. A row saying 08:00:30 is 30
        // seconds off as UTC and two hours off as local time, so it is converted to 10:00:30. A
        // row saying 10:00:30 is two hours off as UTC and stays. Where local time is UTC both
        // readings fit, and nothing needs to change.
        if (qAbs(asUtc.secsTo(begin)) > kClipSlackSecs || qAbs(asLocal.secsTo(begin)) <= kClipSlackSecs)
            continue;
        ztSqlStatement::run(db, QStringLiteral("UPDATE TLocalManualRecordFileInfo SET StartTime = ?, EndTime = ? WHERE ID = ?"),
                            {utcTextToLocal(r.start), utcTextToLocal(r.end), r.id});
        ++converted;
    }
    // The mark shares the transaction with the updates, so both are kept or neither is. Once it is
    // committed, rows passed over because their file could not be read are not tried again.
    ztSqlStatement::run(db, QStringLiteral("INSERT INTO %1 (Basis) VALUES ('local clips')").arg(mark), {});
    const bool ok = ztDataBase::commitTransaction(db);
    qCDebug(ztDebugLog) << "local playback clips on local time:" << (ok ? "yes," : "not yet,") << converted << "row(s) converted";
    return ok;
}

// Both local steps run even if the first one fails, since each has its own transaction and mark;
// the step to UTC needs both. One hour east of UTC, an old scheduled row of 09:00:00 becomes
// 10:00:00 local in the second step and 09:00:00 UTC in the last.
bool ZTLocalRecordFileInfoTable::adoptLocalTimes(ztDataBase* db)
{
    const bool clips = adoptLocalClipTimes(db);
    const bool days = adoptDayTableTimes(db);
    // Only rows known to be local become UTC: a step left for the next start
    // would otherwise take UTC rows for the ones it converts.
    return clips && days && adoptUtcTimes(db);
}

namespace {

QVariant localToUtcText(const QDateTime& local)
{
    return local.isValid() ? QVariant(ZTLocalRecordFileInfo::timeText(local)) : QVariant(QVariant::String);
}

// One table's time columns, read as local wall clock, rewritten as UTC. Each
// pair is (start, end): an end before its start in the repeated hour of a
// change back is the second occurrence. False when a statement failed.
bool rowsToUtc(ztDataBase* db, const QString& table, const QList<QPair<QString, QString>>& pairs, int& converted)
{
    // The pairs are laid out flat as start, end, start, end, so the values at i and i + 1 belong
    // together in the loop below. The SELECT and the UPDATE are built from this one list and keep
    // the same order.
    QStringList columns;
    for (const auto& p : pairs)
        columns << p.first << p.second;
    ztSqlStatement q(db, QStringLiteral("SELECT ID, %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table));
    if (!q.exec())
        return false;
    struct Old {
        qulonglong id;
        QVariantList values;
    };
    // All rows are read before the first update, so the query does not walk over rows the loop is
    // changing.
    QVector<Old> rows;
    while (q.query().next()) {
        Old r{q.query().value(0).toULongLong(), {}};
        for (int i = 0; i < columns.size(); ++i)
            r.values << q.query().value(i + 1);
        rows.append(r);
    }
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = ?");
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(table, sets.join(QStringLiteral(", ")));
    for (const Old& r : rows) {
        QVariantList values;
        for (int i = 0; i + 1 < r.values.size(); i += 2) {
            const QDateTime start = rowWall(r.values.at(i), Qt::LocalTime);
            // The start has to be read first, because only it can tell which of the two passes
            // through a repeated hour the end means.
            const QDateTime end = ZTLocalRecordFileInfo::endAfter(start, rowWall(r.values.at(i + 1), Qt::LocalTime));
            // A value that cannot be read as a time is written back as it was. One hour east,
            // "20240115 00:30:00" becomes "20240114 23:30:00", and the row stays in the table of
            // the 15th.
            values << (start.isValid() ? localToUtcText(start) : r.values.at(i))
                   << (end.isValid() ? localToUtcText(end) : r.values.at(i + 1));
        }
        values << r.id;
        // Gives up at the first failure; the caller rolls back, which also undoes the rows already
        // rewritten.
        if (!ztSqlStatement::run(db, update, values))
            return false;
        ++converted;
    }
    return true;
}

} // namespace

// Converts scheduled, alarm and manual rows in one transaction, all or none. A second run would
// shift the times again, so the mark must be committed together with them.
bool ZTLocalRecordFileInfoTable::adoptUtcTimes(ztDataBase* db)
{
    if (!db || !db->isOpen())
        return false;
    const QString mark = QString::fromLatin1(kTimeBasisTable);
    const Once once = beginOnce(db, QStringLiteral("utc"));
    if (once != Once::Pending)
        return once == Once::Done;
    int converted = 0;
    bool ok = true;
    // Scheduled rows have a second pair, the times at which the file was opened and saved; the
    // other two kinds are converted by their recording span alone.
    const QList<QPair<QString, QString>> scheduled{{QStringLiteral("StartTime"), QStringLiteral("EndTime")},
                                                   {QStringLiteral("SaveStartTime"), QStringLiteral("SaveTime")}};
    const QList<QPair<QString, QString>> span{{QStringLiteral("StartTime"), QStringLiteral("EndTime")}};
    // Once a table fails, the remaining ones are passed over, since everything is rolled back
    // anyway.
    for (const QString& table : dayTables(db, kBase))
        ok = ok && rowsToUtc(db, table, scheduled, converted);
    for (const QString& table : dayTables(db, kAlarmBase))
        ok = ok && rowsToUtc(db, table, span, converted);
    // The manual table may not exist yet. Reading it blindly would fail and undo the conversion of
    // the day tables, so its name is looked up first.
    ztSqlStatement manual(db, QStringLiteral("select name from sqlite_master where type='table' and "
                                             "name='TLocalManualRecordFileInfo'"));
    if (ok && manual.exec() && manual.query().next())
        ok = rowsToUtc(db, QStringLiteral("TLocalManualRecordFileInfo"), span, converted);
    if (!ok) {
        ztDataBase::rollbackTransaction(db);
        qCDebug(ztDebugLog) << "record index rows on UTC: not yet";
        return false;
    }
    ztSqlStatement::run(db, QStringLiteral("INSERT INTO %1 (Basis) VALUES ('utc')").arg(mark), {});
    ok = ztDataBase::commitTransaction(db);
    qCDebug(ztDebugLog) << "record index rows on UTC:" << (ok ? "yes," : "not yet,") << converted << "row(s) converted";
    return ok;
}

// Rewrites the start and end of scheduled rows from UTC digits to local ones. Unlike the clips,
// these rows are not compared with their files: any readable time is taken as UTC, so the mark
// alone prevents a second shift. The save times are not read or changed here.
bool ZTLocalRecordFileInfoTable::adoptDayTableTimes(ztDataBase* db)
{
    if (!db || !db->isOpen())
        return false;
    const QString mark = QString::fromLatin1(kTimeBasisTable);
    const Once once = beginOnce(db, QStringLiteral("local"));
    if (once != Once::Pending)
        return once == Once::Done;
    int converted = 0;
    for (const QString& table : dayTables(db, kBase)) {
        struct Old {
            qulonglong id;
            QVariant start, end;
        };
        QVector<Old> rows;
        ztSqlStatement q(db, QStringLiteral("SELECT ID, StartTime, EndTime FROM %1").arg(table));
        if (!q.exec())
            break; // marks the transaction failed: nothing is kept
        while (q.query().next())
            rows.append({q.query().value(0).toULongLong(), q.query().value(1), q.query().value(2)});
        for (const Old& r : rows) {
            const QVariant start = utcTextToLocal(r.start), end = utcTextToLocal(r.end);
            // Nothing to write when neither text changed, as with rows still without times or a
            // computer whose local time is UTC.
            if (start == r.start && end == r.end)
                continue;
            ztSqlStatement::run(db, QStringLiteral("UPDATE %1 SET StartTime = ?, EndTime = ? WHERE ID = ?").arg(table),
                                {start, end, r.id});
            ++converted;
        }
    }
    ztSqlStatement::run(db, QStringLiteral("INSERT INTO %1 (Basis) VALUES ('local')").arg(mark), {});
    const bool ok = ztDataBase::commitTransaction(db);
    qCDebug(ztDebugLog) << "record index rows on local time:" << (ok ? "yes," : "not yet,") << converted << "row(s) converted";
    return ok;
}
