#include "ztlocalrecordstrategytable.h"

#include "cxmllanguage.h"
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

// The bound values of every column but ID, in table order.
QVariantList values(const ZTLocalRecordStrategy* s)
{
    QVariantList v{s->Name.isNull() ? QString(QLatin1String("")) : s->Name, s->LocalRecordStreamType, s->RecordType,
                   s->TemplateType};
    for (int d = 0; d < ZTLocalRecordStrategy::kDays; ++d)
        v << ZTLocalRecordStrategy::QBitArray2String64(s->plan, d);
    v << s->switchFileTime;
    return v;
}

} // namespace

void ZTLocalRecordStrategyTable::getAllStrategys(QList<ZTLocalRecordStrategy*>& list)
{
    QThread* owner = QThread::currentThread();
    // The language prefix is read here, on the caller's thread.
    const QString prefix = LoadStringFromID(274);
    QList<ZTLocalRecordStrategy*>* out = &list;
    localDB()->postSqlexec([out, owner, prefix](ztDataBase* db) {
        if (!db || !db->execSql(QStringLiteral("SELECT ID, Name, LocalRecordStreamType, RecordType, TemplateType, "
                                               "SundayPlan, MondayPlan, TuesdayPlan, WednesdayPlan, ThursdayPlan, "
                                               "FridayPlan, SaturdayPlan, switchFileTime FROM TLocalRecordStrategy")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next()) {
            auto* s = new ZTLocalRecordStrategy;
            s->ID = q->value(0).toULongLong();
            s->Name = q->value(1).toString();
            s->LocalRecordStreamType = q->value(2).toInt();
            s->RecordType = q->value(3).toInt();
            s->TemplateType = q->value(4).toInt();
            // Shown with the prefix of the current language and its own
            // number; a name without "-" has no number and shows as stored.
            if (!s->Name.isEmpty() && s->Name.contains(QLatin1Char('-')))
                s->Name = prefix + QLatin1Char('-') + s->Name.split(QLatin1Char('-')).at(1);
            QList<QString> days;
            for (int d = 0; d < ZTLocalRecordStrategy::kDays; ++d)
                days << q->value(5 + d).toString();
            s->setPlan(ZTLocalRecordStrategy::quint642QbitArray(days));
            // The page offers 5 to 60 minutes and shows a stored value in that
            // range; the recorder switches by the same value, not by one the
            // page cannot show. An empty value is a new strategy's 30.
            bool known = false;
            const int minutes = q->value(12).toInt(&known);
            s->switchFileTime = known && !q->value(12).isNull() ? qBound(5, minutes, 60) : 30;
            s->moveToThread(owner);
            out->append(s);
        }
    });
}

bool ZTLocalRecordStrategyTable::addRecordStrategy(ZTLocalRecordStrategy* strategy)
{
    if (!strategy)
        return false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO TLocalRecordStrategy (Name, LocalRecordStreamType, "
                                                 "RecordType, TemplateType, SundayPlan, MondayPlan, TuesdayPlan, "
                                                 "WednesdayPlan, ThursdayPlan, FridayPlan, SaturdayPlan, "
                                                 "switchFileTime) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (const QVariant& v : values(strategy))
            insert.bind(v);
        if (insert.exec())
            strategy->ID = quint64(insert.lastInsertId());
    });
    return strategy->ID != 0;
}

bool ZTLocalRecordStrategyTable::delRecordStrategy(quint64 id)
{
    // Waited for: a deletion that failed must not be shown as done.
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = ztSqlStatement::run(db, QStringLiteral("DELETE FROM TLocalRecordStrategy where ID = :ID"),
                                     {qulonglong(id)});
    });
    return ok;
}

bool ZTLocalRecordStrategyTable::modifyRecordStrategy(ZTLocalRecordStrategy* strategy)
{
    if (!strategy)
        return false;
    bool ok = false;
    localDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        QVariantList v = values(strategy);
        v << qulonglong(strategy->ID);
        ok = ztSqlStatement::run(db, QStringLiteral("UPDATE TLocalRecordStrategy SET Name = ?, LocalRecordStreamType "
                                                    "= ?, RecordType = ?, TemplateType = ?, SundayPlan = ?, "
                                                    "MondayPlan = ?, TuesdayPlan = ?, WednesdayPlan = ?, "
                                                    "ThursdayPlan = ?, FridayPlan = ?, SaturdayPlan = ?, "
                                                    "switchFileTime = ? WHERE ID = ?"),
                                 v);
    });
    return ok;
}
