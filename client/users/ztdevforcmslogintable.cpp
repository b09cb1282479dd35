#include "ztdevforcmslogintable.h"

#include "databasework.h"
#include "ztcipher.h"
#include "ztdevforcmslogin.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <QtDebug>

namespace {

DataBaseWrap* base()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("base"));
}

QVariant text(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// The eight columns of a row, in the order of the statements below.
bool rowValues(const ZTDevForCMSLogin& d, QVariantList* out)
{
    QString stored;
    if (!d.Password.isEmpty()) {
        stored = ZTCipher::MEncrypt(d.Password);
        if (stored.isEmpty()) {
            qWarning() << "remembered login not stored: the device password is longer than 32 bytes";
            return false;
        }
    }
    *out = {text(d.IP), d.Port, text(d.User), text(stored), int(d.RemeberPwd ? 1 : 0), int(d.LastLogin ? 1 : 0),
            d.newP2PID.isNull() ? QVariant(QVariant::String) : QVariant(d.newP2PID), d.realport};
    return true;
}

// Rows written before passwords were encrypted hold them in clear: those
// are taken as they are (the next modDev stores them encrypted).
QString readPassword(const QString& stored)
{
    if (stored.size() == ZTCipher::kStoredLength && stored.endsWith(QLatin1Char('=')))
        return ZTCipher::MDecrypt(stored);
    return stored;
}

bool runPrepared(ztDataBase* db, QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    if (!q.prepare(sql)) {
        qWarning() << "sql errno:" << q.lastError().text();
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    return db->execQuery(q);
}

} // namespace

void ZTDevForCMSLoginTable::repairDevLoginTable(QSqlQuery* query)
{
    if (!query)
        return;
    if (!query->exec(QStringLiteral("SELECT newP2PID FROM TDevForCMSLogin")))
        query->exec(QStringLiteral("ALTER TABLE TDevForCMSLogin ADD newP2PID TEXT"));
    // Rows that get the column now have no known port: -1, not 0.
    if (!query->exec(QStringLiteral("SELECT realport FROM TDevForCMSLogin")))
        query->exec(QStringLiteral("ALTER TABLE TDevForCMSLogin ADD realport INTEGER DEFAULT -1"));
    query->finish();
}

bool ZTDevForCMSLoginTable::addDev(ZTDevForCMSLogin* dev)
{
    if (!dev)
        return false;
    QVariantList values;
    if (!rowValues(*dev, &values))
        return false;
    qint64 id = 0;
    base()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->getDB());
        if (runPrepared(db, q,
                        QStringLiteral("INSERT INTO TDevForCMSLogin (IP, Port, User, Password, RemeberPwd, LastLogin, "
                                       "newP2PID, realport) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        values))
            id = q.lastInsertId().toLongLong();
    });
    if (id > 0)
        dev->ID = id;
    return dev->ID > 0;
}

bool ZTDevForCMSLoginTable::modDev(ZTDevForCMSLogin* dev)
{
    if (!dev)
        return false;
    QVariantList values;
    if (!rowValues(*dev, &values))
        return false;
    values << qlonglong(dev->ID);
    bool ok = false;
    base()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->getDB());
        ok = runPrepared(db, q,
                         QStringLiteral("UPDATE TDevForCMSLogin SET IP = ?, Port = ?, User = ?, Password = ?, "
                                        "RemeberPwd = ?, LastLogin = ?, newP2PID = ?, realport = ? WHERE ID = ?"),
                         values)
            && q.numRowsAffected() > 0;
    });
    return ok;
}

bool ZTDevForCMSLoginTable::clearLastLogin()
{
    bool ok = false;
    base()->sendSqlexec([&](ztDataBase* db) {
        ok = db && db->isOpen() && db->execSql(QStringLiteral("UPDATE TDevForCMSLogin SET LastLogin = 0"));
    });
    return ok;
}

void ZTDevForCMSLoginTable::delDev(qint64 id)
{
    base()->postSqlexec([id](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->getDB());
        runPrepared(db, q, QStringLiteral("DELETE FROM TDevForCMSLogin WHERE ID = ?"), {qlonglong(id)});
    });
}

void ZTDevForCMSLoginTable::getDevs(QList<ZTDevForCMSLogin*>& list)
{
    // Entries are made on the worker; they belong to the caller's thread.
    QThread* caller = QThread::currentThread();
    base()->sendSqlexec([&list, caller](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        if (!db->execSql(QStringLiteral("SELECT ID, IP, Port, User, Password, RemeberPwd, LastLogin, newP2PID, "
                                        "realport FROM TDevForCMSLogin ORDER BY ID")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next()) {
            auto* d = new ZTDevForCMSLogin;
            d->ID = q->value(0).toLongLong();
            d->IP = q->value(1).toString();
            d->Port = q->value(2).toInt();
            d->User = q->value(3).toString();
            d->Password = readPassword(q->value(4).toString());
            d->RemeberPwd = q->value(5).toInt() != 0;
            d->LastLogin = q->value(6).toInt() != 0;
            d->newP2PID = q->value(7).isNull() ? QString() : q->value(7).toString();
            d->realport = q->value(8).toInt();
            d->moveToThread(caller);
            list.append(d);
        }
        q->finish();
    });
}
