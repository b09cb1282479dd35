#include "ztcruiseplantable.h"

#include "databasework.h"
#include "ztcruiseplan.h"
#include "ztsqlstatement.h"

#include <QSqlQuery>
#include <QThread>

ZTCruisePlanTable::ZTCruisePlanTable(QObject* parent)
    : QObject(parent)
{
}

ZTCruisePlanTable::~ZTCruisePlanTable() = default;

bool ZTCruisePlanTable::addCruisePlan(ZTCruisePlan& plan)
{
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO TCruisePlan(Name, bDefault) VALUES(:Name, :bDefault)"));
        insert.bind(plan.Name.isNull() ? QString(QLatin1String("")) : plan.Name).bind(int(plan.bDefault));
        if (insert.exec()) {
            plan.ID = insert.lastInsertId();
            ok = plan.ID > 0;
        }
    });
    return ok;
}

bool ZTCruisePlanTable::modCruisePlan(ZTCruisePlan& plan)
{
    bool ok = true;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = ztSqlStatement::run(db, QStringLiteral("UPDATE TCruisePlan SET Name = :Name WHERE ID = :ID"),
                                     {plan.Name.isNull() ? QString(QLatin1String("")) : plan.Name, qlonglong(plan.ID)});
    });
    return ok;
}

void ZTCruisePlanTable::delCruisePlan(qint64 id)
{
    ztBaseDB()->postSqlexec([id](ztDataBase* db) {
        if (db)
            ztSqlStatement::run(db, QStringLiteral("DELETE FROM TCruisePlan WHERE ID = :ID"), {qlonglong(id)});
    });
}

void ZTCruisePlanTable::getCruisePlans(QList<ZTCruisePlan*>& plans)
{
    QThread* owner = QThread::currentThread();
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->execSql(QStringLiteral("SELECT ID, Name, bDefault FROM TCruisePlan ORDER BY ID")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next()) {
            auto* plan = new ZTCruisePlan;
            plan->ID = q->value(0).toLongLong();
            plan->Name = q->value(1).toString();
            plan->bDefault = q->value(2).toInt() != 0;
            plan->moveToThread(owner);
            plans.append(plan);
        }
    });
}
