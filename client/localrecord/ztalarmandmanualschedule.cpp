/*
 * Reads and writes the rows of one table through the "Local" database worker. Each method hands a
 * lambda to sendSqlexec and waits for it, so the lambda may use the method's own variables by
 * reference. A null connection leaves the result false or the list unchanged.
 */
#include "ztalarmandmanualschedule.h"

#include "databasework.h"
#include "ztlocalrecordstrategy.h"
#include "ztsqlstatement.h"

#include <QSqlQuery>
#include <QThread>

namespace {
DataBaseWrap* localDB()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Local"));
}
} // namespace

bool ztAlarmAndManualSchedule::AddAlarmAndManualSchedule(ZTLocalRecordPlan* row)
{
    if (!row)
        return false;
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = ztSqlStatement::run(db, QStringLiteral("INSERT INTO TAlarmAndManualSchedule( ChannelID, IsChecked, "
                                                        "IsStart) VALUES (:ChannelID,:IsChecked,:IsStart)"),
                                     {qulonglong(row->ChannelID), row->IsChecked, row->IsStart});
    });
    return ok;
}

bool ztAlarmAndManualSchedule::modifyAlarmAndManualSchedule(ZTLocalRecordPlan* row)
{
    if (!row)
        return false;
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = ztSqlStatement::run(db, QStringLiteral("UPDATE TAlarmAndManualSchedule SET IsChecked = :IsChecked, "
                                                        "IsStart = :IsStart WHERE ChannelID = :ChannelID"),
                                     {row->IsChecked, row->IsStart, qulonglong(row->ChannelID)});
    });
    return ok;
}

// Appends to the list without clearing it; the caller owns the new objects.
void ztAlarmAndManualSchedule::GetAlarmAndManualSchedule(QList<ZTLocalRecordPlan*>& list)
{
    QThread* owner = QThread::currentThread();
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->execSql(QStringLiteral("SELECT ChannelID, IsChecked, IsStart FROM TAlarmAndManualSchedule;")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next()) {
            auto* p = new ZTLocalRecordPlan;
            p->ChannelID = q->value(0).toULongLong();
            p->IsChecked = q->value(1).toBool();
            p->IsStart = q->value(2).toBool();
            // A QObject can be handed over only from the thread it belongs to, so the move to the
            // caller's thread has to happen inside the lambda.
            p->moveToThread(owner);
            list.append(p);
        }
    });
}
