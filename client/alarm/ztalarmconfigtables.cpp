/*
 * Runs the SQL for strategies, their rows and their channel bindings, each operation as a job
 * handed to the "Alarm" connection through sendSqlexec. The jobs capture locals by reference,
 * which works only because the call blocks until the job has run. Reads build objects without a
 * parent, so the caller owns what the returned lists hold, and a failed read gives the same empty
 * list as an empty table. Single-statement writes go through write(); the deletion of a strategy
 * is the one operation that opens a transaction.
 */
#include "ztalarmconfigtables.h"

#include "databasework.h"
#include "ztalarmconfig.h"
#include "ztalarmconfigstrategy.h"
#include "ztchannelalarmstrategy.h"
#include "ztsqlstatement.h"

#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

namespace {

DataBaseWrap* alarmDB()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
}

// One statement as a blocking job; false without a connection.
bool write(const QString& sql, const QVariantList& values, qint64* insertId = nullptr)
{
    // Stays false when the job returns early, so callers cannot tell a closed connection from a
    // failed statement.
    bool ok = false;
    alarmDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        ztSqlStatement s(db, sql);
        // Values are bound by position, so their order must follow the question marks in sql.
        for (const QVariant& v : values)
            s.bind(v);
        ok = s.exec();
        // The id is written only after a good exec, so on failure the caller's own starting value
        // survives.
        if (ok && insertId)
            *insertId = s.lastInsertId();
    });
    return ok;
}

// The where text is appended straight after the table name and must therefore start with a space;
// its placeholders are filled from values in order. An empty where reads the whole table.
QList<ZTChannelAlarmStrategy*> bindings(const QString& where, const QVariantList& values)
{
    QList<ZTChannelAlarmStrategy*> out;
    alarmDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        ztSqlStatement s(db, QStringLiteral("SELECT ChannelID, StrategyID FROM TChannelAlarmStrategy") + where);
        for (const QVariant& v : values)
            s.bind(v);
        if (!s.exec())
            return;
        while (s.query().next()) {
            auto* b = new ZTChannelAlarmStrategy;
            b->ChannelID = s.query().value(0).toULongLong();
            b->StrategyID = s.query().value(1).toULongLong();
            out << b;
        }
    });
    return out;
}

} // namespace

QList<ZTAlarmConfigStrategy*> ZTAlarmConfigStrategyTable::getAllStrategy()
{
    QList<ZTAlarmConfigStrategy*> out;
    alarmDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->isOpen() || !db->execSql(QStringLiteral("SELECT ID, Name FROM TAlarmConfigStrategy")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next()) {
            auto* s = new ZTAlarmConfigStrategy;
            s->ID = q->value(0).toULongLong();
            s->Name = q->value(1).toString();
            out << s;
        }
        // The query belongs to the connection, not to this job, so finish() ends the SELECT before
        // the next job runs.
        q->finish();
    });
    return out;
}

bool ZTAlarmConfigStrategyTable::addAlarmConfigStrateg(ZTAlarmConfigStrategy* strategy)
{
    if (!strategy)
        return false;
    qint64 id = 0;
    // A failed insert clears the strategy's ID even if it held one before, so afterwards a
    // non-zero ID means that the strategy is stored.
    if (!write(QStringLiteral("INSERT INTO TAlarmConfigStrategy (Name) VALUES (?)"), {strategy->Name}, &id))
        id = 0;
    strategy->ID = quint64(id);
    return strategy->ID != 0;
}

bool ZTAlarmConfigStrategyTable::delAlarmConfigStrateg(ZTAlarmConfigStrategy* strategy)
{
    if (!strategy)
        return false;
    bool ok = false;
    const qulonglong id = strategy->ID;
    alarmDB()->sendSqlexec([&](ztDataBase* db) {
        // Without a transaction nothing is deleted at all, since the three statements must succeed
        // or fail together.
        if (!db || !db->isOpen() || !ztDataBase::beginTransaction(db))
            return;
        // The first that fails ends it: a failure may have ended the
        // transaction already (a trigger's ROLLBACK, a full disk), and a
        // statement after it would be stored on its own.
        for (const char* sql : {"DELETE FROM TChannelAlarmStrategy WHERE StrategyID = ?",
                                "DELETE FROM TAlarmConfig WHERE StrategyID = ?",
                                "DELETE FROM TAlarmConfigStrategy WHERE ID = ?"}) {
            if (!ztSqlStatement::run(db, QString::fromLatin1(sql), {id})) {
                qWarning() << "alarm strategy" << id << "not deleted:" << sql;
                ztDataBase::rollbackTransaction(db);
                return;
            }
        }
        // The only place where ok can become true: three good deletes followed by a failed commit
        // still count as not deleted.
        ok = ztDataBase::commitTransaction(db);
    });
    return ok;
}

QList<ZTAlarmConfig*> ZTAlarmConfigTable::getAllStrategys()
{
    QList<ZTAlarmConfig*> out;
    alarmDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->isOpen() ||
            !db->execSql(QStringLiteral("SELECT ID, StrategyID, TriggerCapture, TriggerRecord, TriggerRecordTime, "
                                        "TriggerPopup, TriggerPopupTime, TriggerSound, SoundFilePath, CapturePicCount, "
                                        "AlarmType FROM TAlarmConfig")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next()) {
            auto* r = new ZTAlarmConfig;
            r->ID = q->value(0).toULongLong();
            r->StrategyID = q->value(1).toULongLong();
            // The flags are stored as integers and any non-zero value reads as true, so a stored 2
            // loads as true and would be saved back as 1.
            r->TriggerCapture = q->value(2).toInt() != 0;
            r->TriggerRecord = q->value(3).toInt() != 0;
            r->TriggerRecordTime = q->value(4).toInt();
            r->TriggerPopup = q->value(5).toInt() != 0;
            r->TriggerPopupTime = q->value(6).toInt();
            r->TriggerSound = q->value(7).toInt() != 0;
            r->SoundFilePath = q->value(8).toString();
            r->CapturePicCount = q->value(9).toInt();
            r->AlarmType = q->value(10).toInt();
            out << r;
        }
        q->finish();
    });
    return out;
}

bool ZTAlarmConfigTable::addAlarmStrategy(ZTAlarmConfig* row)
{
    if (!row)
        return false;
    qint64 id = 0;
    // The values follow the column list one for one, ten of each. A null QString counts as SQL
    // NULL in Qt, which the NOT NULL column SoundFilePath refuses, so a non-null string takes its
    // place.
    const bool ok = write(QStringLiteral("INSERT INTO TAlarmConfig (StrategyID, TriggerCapture, TriggerRecord, "
                                         "TriggerRecordTime, TriggerPopup, TriggerPopupTime, TriggerSound, "
                                         "SoundFilePath, CapturePicCount, AlarmType) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                          {qulonglong(row->StrategyID), row->TriggerCapture, row->TriggerRecord, row->TriggerRecordTime,
                           row->TriggerPopup, row->TriggerPopupTime, row->TriggerSound,
                           row->SoundFilePath.isNull() ? QString(QLatin1String("")) : row->SoundFilePath,
                           row->CapturePicCount, row->AlarmType},
                          &id);
    if (ok)
        row->ID = quint64(id);
    return row->ID != 0;
}

bool ZTAlarmConfigTable::delAlarmStrategy(quint64 strategyId)
{
    // Deleting no rows is also a success: true says that the statement ran, not that the strategy
    // had rows.
    return write(QStringLiteral("DELETE FROM TAlarmConfig WHERE StrategyID = ?"), {qulonglong(strategyId)});
}

bool ZTAlarmConfigTable::modifyAlarmStrategy(ZTAlarmConfig* row)
{
    if (!row)
        return false;
    // The row is found by strategy and alarm type, not by its ID, so both must be set before the
    // call. With no match the UPDATE changes nothing and still returns true, so a row that was
    // never stored needs addAlarmStrategy instead.
    return write(QStringLiteral("UPDATE TAlarmConfig SET TriggerCapture = ?, TriggerRecord = ?, TriggerRecordTime = ?, "
                                "TriggerPopup = ?, TriggerPopupTime = ?, TriggerSound = ?, SoundFilePath = ?, "
                                "CapturePicCount = ? WHERE StrategyID = ? AND AlarmType = ?"),
                 {row->TriggerCapture, row->TriggerRecord, row->TriggerRecordTime, row->TriggerPopup,
                  row->TriggerPopupTime, row->TriggerSound,
                  row->SoundFilePath.isNull() ? QString(QLatin1String("")) : row->SoundFilePath, row->CapturePicCount,
                  qulonglong(row->StrategyID), row->AlarmType});
}

QList<ZTChannelAlarmStrategy*> ZTChannelAlarmStrategyTable::getChannelAlarmStrategys(quint64 strategyId)
{
    return bindings(QStringLiteral(" WHERE StrategyID = ?"), {qulonglong(strategyId)});
}

QList<ZTChannelAlarmStrategy*> ZTChannelAlarmStrategyTable::getAllChannelAlarmStrategys()
{
    return bindings(QString(), {});
}

bool ZTChannelAlarmStrategyTable::delAllChannelAlarmStrategys()
{
    return write(QStringLiteral("DELETE FROM TChannelAlarmStrategy"), {});
}

bool ZTChannelAlarmStrategyTable::saveChannelAlarmStrategy(quint64 channelId, quint64 strategyId)
{
    // A plain INSERT into a table whose schema has no unique key: saving the same pair twice
    // stores two rows.
    return write(QStringLiteral("INSERT INTO TChannelAlarmStrategy (ChannelID, StrategyID) VALUES (?, ?)"),
                 {qulonglong(channelId), qulonglong(strategyId)});
}
