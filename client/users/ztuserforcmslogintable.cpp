/*
 * Reads, adds and deletes names in one database table, each operation being a job handed to the
 * "base" wrapper. getUsers and addUser fill local variables by reference, so they depend on
 * sendSqlexec returning only after the job ran.
 */
#include "ztuserforcmslogintable.h"

#include "databasework.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace {

DataBaseWrap* base()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("base"));
}

bool runPrepared(ztDataBase* db, const QString& sql, const QString& name)
{
    QSqlQuery q(db->getDB());
    if (!q.prepare(sql)) {
        qWarning() << "sql errno:" << q.lastError().text();
        return false;
    }
    // A null QString would be bound as SQL NULL, which "Name = ?" never matches.
    q.bindValue(0, name.isNull() ? QString(QLatin1String("")) : name);
    return db->execQuery(q);
}

} // namespace

QStringList ZTUserForCMSLoginTable::getUsers()
{
    QStringList names;
    base()->sendSqlexec([&names](ztDataBase* db) {
        // A closed database or failed query gives an empty list, just as an empty table does.
        if (!db || !db->isOpen() || !db->execSql(QStringLiteral("select * from TUserForCMSLogin;")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next())
            names << q->value(0).toString();
        q->finish();
    });
    return names;
}

bool ZTUserForCMSLoginTable::addUser(const QString& name)
{
    bool ok = false;
    base()->sendSqlexec([&](ztDataBase* db) {
        ok = db && db->isOpen() && runPrepared(db, QStringLiteral("INSERT INTO TUserForCMSLogin (Name) VALUES (?)"), name);
    });
    return ok;
}

void ZTUserForCMSLoginTable::delUser(const QString& name)
{
    // The name is captured by value because the job can outlive this call.
    base()->postSqlexec([name](ztDataBase* db) {
        if (db && db->isOpen())
            runPrepared(db, QStringLiteral("DELETE FROM TUserForCMSLogin WHERE Name = ?"), name);
    });
}
