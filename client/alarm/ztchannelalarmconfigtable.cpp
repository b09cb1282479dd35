/*
 * Moves linkage rows between TChannelAlarmConfig and the map of ztChannelAlarm, in jobs posted to
 * the "Alarm" worker without blocking the caller. The load and the save answer through notify(),
 * which crosses over to the main thread. Default rows are written and put into the map by
 * addAlarmConfig, which must run inside such a job; the two post functions wrap it in a
 * transaction. The schema for this table and the strategy tables is also kept and applied here.
 */
#include "ztchannelalarmconfigtable.h"

#include "databasework.h"
#include "ztchannelalarm.h"
#include "ztchanneldata.h"
#include "ztdatabase.h"
#include "ztsqlstatement.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace {

DataBaseWrap* alarmDB()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
}

// The order in which a new channel's rows are written.
constexpr int kDefaultTypes[] = {0, 1, 2, 8, 4, 17};
constexpr int kOfflineType = 17;

// The order matters: each index stands after the table it is built on.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS TChannelAlarmConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "ChannelID INTEGER NOT NULL DEFAULT 0, TriggerCapture INTEGER NOT NULL DEFAULT 0, "
    "TriggerRecord INTEGER NOT NULL DEFAULT 0, TriggerPopup INTEGER NOT NULL DEFAULT 0, "
    "TriggerSound INTEGER NOT NULL DEFAULT 0, AlarmType INTEGER NOT NULL DEFAULT 0, "
    "IntelligentBit INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS TChannelAlarmConfig_Channel ON TChannelAlarmConfig (ChannelID, AlarmType)",
    "CREATE TABLE IF NOT EXISTS TAlarmConfigStrategy (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Name TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS TAlarmConfig (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "StrategyID INTEGER NOT NULL DEFAULT 0, TriggerCapture INTEGER NOT NULL DEFAULT 0, "
    "TriggerRecord INTEGER NOT NULL DEFAULT 0, TriggerRecordTime INTEGER NOT NULL DEFAULT 1, "
    "TriggerPopup INTEGER NOT NULL DEFAULT 0, TriggerPopupTime INTEGER NOT NULL DEFAULT 1, "
    "TriggerSound INTEGER NOT NULL DEFAULT 0, SoundFilePath TEXT NOT NULL DEFAULT '', "
    "CapturePicCount INTEGER NOT NULL DEFAULT 0, AlarmType INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS TAlarmConfig_Strategy ON TAlarmConfig (StrategyID)",
    "CREATE TABLE IF NOT EXISTS TChannelAlarmStrategy (ChannelID INTEGER NOT NULL DEFAULT 0, "
    "StrategyID INTEGER NOT NULL DEFAULT 0)",
};

// The answer reaches the table on the main thread, and only while it lives
// (a page may be closed before its save ran).
void notify(QPointer<ZTChannelAlarmConfigTable> table, bool main, bool ok)
{
    QMetaObject::invokeMethod(
        qApp,
        [table, main, ok] {
            // Tested when the queued call runs, not when it is posted, so a table deleted on the
            // main thread in between is noticed and no signal is sent.
            if (!table)
                return;
            if (main)
                emit table->dbNotifyMain(ok);
            else
                emit table->dbNotifySub(ok);
        },
        Qt::QueuedConnection);
}

} // namespace

void ZTChannelAlarmConfigTable::getAllChannelAlarmConfigs()
{
    DataBaseWrap* db = alarmDB();
    QPointer<ZTChannelAlarmConfigTable> self(this);
    db->postSqlexec([self](ztDataBase* db) {
        // Stays false without an open connection; the answer is sent on every path, so whoever
        // waits for it is not left hanging.
        bool ok = false;
        if (db && db->isOpen()) {
            ok = db->execSql(QStringLiteral("SELECT ID, ChannelID, TriggerCapture, TriggerRecord, TriggerPopup, "
                                            "TriggerSound, AlarmType, IntelligentBit FROM TChannelAlarmConfig ORDER BY ID"));
            if (ok) {
                // Put into the map here, on the worker, by an object of this thread.
                ztChannelAlarm inserter;
                QSqlQuery* q = db->getQuery();
                while (q->next()) {
                    auto* c = new ZTChannelAlarmConfig;
                    c->ID = q->value(0).toULongLong();
                    c->ChannelID = q->value(1).toULongLong();
                    c->TriggerCapture = q->value(2).toInt() != 0;
                    c->TriggerRecord = q->value(3).toInt() != 0;
                    c->TriggerPopup = q->value(4).toInt() != 0;
                    c->TriggerSound = q->value(5).toInt() != 0;
                    c->AlarmType = q->value(6).toInt();
                    c->IntelligentBit = q->value(7).toInt();
                    // The inserter lives on this thread, so its signal calls the slot directly and
                    // the entry is in the map before the next row is read. A queued delivery would
                    // be lost with the inserter at the end of the block.
                    inserter.addAlarmConfigs(c);
                }
                q->finish();
            }
        }
        notify(self, false, ok);
    });
}

void ZTChannelAlarmConfigTable::modifyChannelAlarmConfig()
{
    QPointer<ZTChannelAlarmConfigTable> self(this);
    alarmDB()->postSqlexec([self](ztDataBase* db) {
        bool ok = db && db->isOpen();
        // Kept apart from ok because a failed BEGIN does not stop the save: the rows are still
        // written, each under its own savepoint, and the commit is skipped.
        const bool begun = ok && ztDataBase::beginTransaction(db);
        if (ok) {
            // entries() returns a copy of the pointers, so the map's mutex is not held while the
            // statements run.
            for (ZTChannelAlarmConfig* c : ztChannelAlarm::entries()) {
                if (c->Changed == 0)
                    continue;
                // Each row on its own savepoint: a failing one is undone
                // alone and the rows written before and after it stay.
                ztDataBase::beginSavepoint(db, QStringLiteral("linkage_row"));
                ztSqlStatement update(db, QStringLiteral("UPDATE TChannelAlarmConfig SET TriggerCapture = ?, "
                                                         "TriggerRecord = ?, TriggerPopup = ?, TriggerSound = ?, "
                                                         "IntelligentBit = ? WHERE ChannelID = ? AND AlarmType = ?"));
                update.bind(c->TriggerCapture).bind(c->TriggerRecord).bind(c->TriggerPopup).bind(c->TriggerSound);
                // Matching by channel and type instead of ID updates every duplicate row of the
                // pair alike. An UPDATE that matches no row still counts as written.
                update.bind(int(c->IntelligentBit)).bind(qulonglong(c->ChannelID)).bind(int(c->AlarmType));
                const bool written = update.exec();
                // endSavepoint stands first so that it runs even when the UPDATE failed; with the
                // operands swapped, the short circuit would leave the savepoint open.
                if (!ztDataBase::endSavepoint(db, QStringLiteral("linkage_row")) || !written)
                    ok = false;
            }
        }
        // The commit also runs after failed rows. If the second of three changed entries fails,
        // the first and third are stored, the answer is false, and all three keep their Changed
        // mark for the next save.
        if (begun && !ztDataBase::commitTransaction(db))
            ok = false;
        notify(self, true, ok);
    });
}

void ZTChannelAlarmConfigTable::addAlarmConfig(ztDataBase* db, QList<ztChannelData*> channels)
{
    addAlarmConfig(db, idsOf(channels));
}

void ZTChannelAlarmConfigTable::addAlarmConfig(ztDataBase* db, const QList<quint64>& channelIds)
{
    if (!db || !db->isOpen())
        return;
    ztChannelAlarm inserter;
    for (quint64 id : channelIds) {
        // Two channels give twelve inserts, six for each.
        for (int type : kDefaultTypes) {
            auto* c = new ZTChannelAlarmConfig(id, type);
            c->TriggerSound = type == kOfflineType;
            ztDataBase::beginSavepoint(db, QStringLiteral("linkage_default"));
            ztSqlStatement insert(db, QStringLiteral("INSERT INTO TChannelAlarmConfig (ChannelID, TriggerCapture, "
                                                     "TriggerRecord, TriggerPopup, TriggerSound, AlarmType, "
                                                     "IntelligentBit) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            insert.bind(qulonglong(id)).bind(c->TriggerCapture).bind(c->TriggerRecord).bind(c->TriggerPopup);
            insert.bind(c->TriggerSound).bind(type).bind(int(c->IntelligentBit));
            const bool stored = insert.exec();
            if (stored)
                c->ID = quint64(insert.lastInsertId());
            // The entry reaches the map only when both the insert and its savepoint succeeded, so
            // the map holds no default that the table lacks. Otherwise nothing else knows the
            // object and it is freed here.
            if (ztDataBase::endSavepoint(db, QStringLiteral("linkage_default")) && stored)
                inserter.addAlarmConfigs(c);
            else
                delete c;
        }
    }
}

void ZTChannelAlarmConfigTable::delChannelAlarmConfig(ztDataBase* db, quint64 id)
{
    // Only the table row goes; an entry already in the map stays there.
    if (db && db->isOpen())
        ztSqlStatement::run(db, QStringLiteral("DELETE FROM TChannelAlarmConfig WHERE ID = ?"), {qulonglong(id)});
}

QList<quint64> ZTChannelAlarmConfigTable::idsOf(const QList<ztChannelData*>& channels)
{
    QList<quint64> ids;
    // Null pointers and channels with id 0 are dropped, so the result can be shorter than the
    // input and positions do not correspond.
    for (const ztChannelData* c : channels)
        if (c && c->m_id != 0)
            ids << c->m_id;
    return ids;
}

void ZTChannelAlarmConfigTable::postDefaultRows(const QList<quint64>& channelIds, std::function<void()> done)
{
    DataBaseWrap* alarm = alarmDB();
    // The ids and the callback are captured by value, because the job runs after this function has
    // returned.
    alarm->postSqlexec([channelIds, done](ztDataBase* db) {
        if (db && db->isOpen() && !channelIds.isEmpty()) {
            const bool began = ztDataBase::beginTransaction(db);
            addAlarmConfig(db, channelIds);
            if (began)
                ztDataBase::commitTransaction(db);
        }
        // Runs also when the list was empty, the connection closed or a row failed, so done means
        // that the job is over, not that the rows exist.
        if (done)
            QMetaObject::invokeMethod(qApp, done, Qt::QueuedConnection);
    });
}

void ZTChannelAlarmConfigTable::postMissingRows(const QList<quint64>& channelIds)
{
    if (channelIds.isEmpty())
        return;
    alarmDB()->postSqlexec([channelIds](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSet<quint64> have;
        {
            // The inner scope destroys this query before the transaction starts, so no SELECT is
            // still active on the connection while rows are written.
            QSqlQuery q(db->getDB());
            if (!q.exec(QStringLiteral("SELECT DISTINCT ChannelID FROM TChannelAlarmConfig"))) {
                qWarning() << "sql errno:" << q.lastError().text();
                return;
            }
            while (q.next())
                have.insert(q.value(0).toULongLong());
        }
        QList<quint64> missing;
        // With ids 5, 0 and 7 and rows only for 5, just 7 is missing and gets six rows. A single
        // row of any type is enough to count as present; partial sets are not completed.
        for (quint64 id : channelIds)
            if (id != 0 && !have.contains(id))
                missing << id;
        if (missing.isEmpty())
            return;
        qInfo() << "alarm linkage: default rows for" << missing.size() << "channel(s) without any";
        const bool began = ztDataBase::beginTransaction(db);
        addAlarmConfig(db, missing);
        if (began)
            ztDataBase::commitTransaction(db);
    });
}

bool ZTChannelAlarmConfigTable::repairTables(QSqlQuery* query)
{
    if (!query)
        return false;
    bool ok = true;
    for (const char* sql : kSchema) {
        // A failed statement does not end the loop, so the other tables are still created, but the
        // result is then false.
        if (!query->exec(QString::fromLatin1(sql))) {
            qWarning() << "sql errno:" << query->lastError().text();
            ok = false;
        }
    }
    return ok;
}
