/*
 * Reads and writes the rows that tie a channel to its strategy and its two flags. The methods that
 * take a database connection run inside a job the caller already has; the others hand a job of
 * their own to the "Local" database. Reads give out plan objects that are moved to the requesting
 * thread.
 */
#include "ztlocalrecordscheduletable.h"

#include "databasework.h"
#include "ztchanneldata.h"
#include "ztdevevents.h"
#include "ztgrouptable.h"
#include "ztlocalrecordstrategy.h"
#include "ztsqlstatement.h"

#include <QPointer>
#include <QSqlQuery>
#include <QThread>

namespace {

DataBaseWrap* localDB()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Local"));
}

// appendPlans reads these columns by position, so the order must match there; each caller appends
// its own ending.
const QString kSelect = QStringLiteral("SELECT ChannelID, StrategyID, IsChecked, IsStart FROM TLocalRecordSchedule");

void appendPlans(QSqlQuery& q, QList<ZTLocalRecordPlan*>& list, QThread* owner)
{
    while (q.next()) {
        auto* p = new ZTLocalRecordPlan;
        p->ChannelID = q.value(0).toULongLong();
        p->StrategyID = q.value(1).toULongLong();
        p->IsChecked = q.value(2).toBool();
        p->IsStart = q.value(3).toBool();
        // A QObject belongs to the thread that made it and can only be pushed away from there, so
        // the job itself hands each row over.
        p->moveToThread(owner);
        list.append(p);
    }
}

} // namespace

// The caller owns the list and the plans in it; a failed query gives an empty list, not null.
QList<ZTLocalRecordPlan*>* ZTLocalRecordScheduleTable::getLocalRecordSchedules(quint64 strategyId)
{
    auto* list = new QList<ZTLocalRecordPlan*>;
    QThread* owner = QThread::currentThread();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ztSqlStatement q(db, kSelect + QStringLiteral(" where StrategyID = ?;"));
        q.bind(qulonglong(strategyId));
        if (q.exec())
            appendPlans(q.query(), *list, owner);
    });
    return list;
}

// The job keeps the list's address and fills it after this call returns: the list must outlive the
// job and stay untouched until the event arrives.
void ZTLocalRecordScheduleTable::getAllLocalRecordSchedules(QList<ZTLocalRecordPlan*>& list, QObject* receiver)
{
    QThread* owner = QThread::currentThread();
    QList<ZTLocalRecordPlan*>* out = &list;
    QPointer<QObject> target(receiver);
    localDB()->postSqlexec([out, owner, target](ztDataBase* db) {
        bool ok = false;
        if (db) {
            ztSqlStatement q(db, kSelect + QLatin1Char(';'));
            ok = q.exec();
            if (ok)
                appendPlans(q.query(), *out, owner);
        }
        if (target)
            ztgroupTable::notifyUI(DevEvent_LocalRecordSchedule, 3, ok, target.data());
    });
}

bool ZTLocalRecordScheduleTable::delAllLocalRecordSchedules()
{
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = db->execSql(QStringLiteral("DELETE FROM TLocalRecordSchedule;"));
    });
    return ok;
}

bool ZTLocalRecordScheduleTable::delPartLocalRecodSchedules(QList<quint64> channelIds, ztDataBase* db)
{
    if (!db)
        return true;
    bool ok = true;
    // The statement stands left of &&, so a failure does not stop the deletions after it: with
    // true, false, true all three run and the result is false.
    for (quint64 id : channelIds)
        ok = ztSqlStatement::run(db, QStringLiteral("DELETE FROM TLocalRecordSchedule where ChannelID = :ChannelID;"),
                                 {qulonglong(id)}) &&
             ok;
    return ok;
}

void ZTLocalRecordScheduleTable::saveLocalRecordSchedule(QMap<quint64, ztChannelData*> channels, ztDataBase* db)
{
    bool ok = true;
    if (db)
        for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
            ztChannelData* ch = it.value();
            if (!ch)
                continue;
            // Only a check state of 2 is stored as ticked; 1 becomes false, as 0 does.
            ok = ztSqlStatement::run(db, QStringLiteral("INSERT INTO TLocalRecordSchedule (ChannelID, StrategyID, "
                                                        "IsChecked, IsStart) VALUES (?,?,?,?)"),
                                     {qulonglong(ch->m_id), ch->m_nRecordStrategyId, ch->m_nPlanChecked == 2,
                                      ch->m_bPlanStart}) &&
                 ok;
        }
    emit dbSaveNotify(0, ok);
}

// Writes the two flags only: the strategy stays as stored, and a channel without a row does not
// gain one.
void ZTLocalRecordScheduleTable::modifyLocalRecordSchedule(QMap<quint64, ztChannelData*>& channels)
{
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        // One transaction spares a commit for each row; if it cannot begin, the updates still run
        // and no commit is sent.
        const bool begun = ztDataBase::beginTransaction(db);
        for (auto it = channels.cbegin(); it != channels.cend(); ++it) {
            ztChannelData* ch = it.value();
            if (ch)
                ztSqlStatement::run(db, QStringLiteral("UPDATE TLocalRecordSchedule SET IsChecked = :IsChecked, "
                                                       "IsStart = :IsStart WHERE ChannelID = :ChannelID"),
                                    {ch->m_nPlanChecked == 2, ch->m_bPlanStart, qulonglong(ch->m_id)});
        }
        if (begun)
            ztDataBase::commitTransaction(db);
    });
}
