#include "ztlogsearchsupport.h"

#include "databasework.h"
#include "model_servicelocator.h"
#include "qlogevent.h"
#include "ztaccounttablemodel.h"
#include "ztchanneldata.h"
#include "ztuser.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <algorithm>

namespace ZtLogSearch {

DataBaseWrap* alarmDb()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
}

QString userCondition(const ZTUser* user)
{
    if (user)
        return QStringLiteral("UserID = %1").arg(user->ID);
    const ZTUser* cur = Model_ServiceLocator::getCurUser();
    if (cur && cur->Type == 0)
        return QString();
    // No one logged in: no user's rows but those of id 0.
    return QStringLiteral("UserID = %1").arg(cur ? cur->ID : 0);
}

QString timeCondition(const QDateTime& start, const QDateTime& end)
{
    const QString f = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return QStringLiteral("HappenTime >= '%1' AND HappenTime <= '%2'").arg(start.toString(f), end.toString(f));
}

QString whereClause(const QStringList& conditions)
{
    QStringList c;
    for (const QString& s : conditions)
        if (!s.isEmpty())
            c << s;
    return QStringLiteral(" WHERE ") + c.join(QStringLiteral(" AND "));
}

void deliver(QPointer<QObject> receiver, QList<ZTLogBaseClass*> logs)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        qDeleteAll(logs);
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [receiver, logs]() mutable {
            if (!receiver) {
                qDeleteAll(logs);
                return;
            }
            QCoreApplication::postEvent(receiver, new QlogEvent(QlogEvent::kType, logs, receiver.data()));
        },
        Qt::QueuedConnection);
}

void deliver(QPointer<QObject> receiver, ZtLogRowsPtr rows)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [receiver, rows]() {
            if (receiver)
                QCoreApplication::postEvent(receiver, new QlogEvent(QlogEvent::kType, rows, receiver.data()));
        },
        Qt::QueuedConnection);
}

bool runSearch(ztDataBase* db, QSqlQuery& query, const QString& sql)
{
    if (!db || !db->isOpen())
        return false;
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        qWarning() << "sql errno:" << query.lastError().text();
        return false;
    }
    return db->execQuery(query);
}

namespace {
void deleteWhere(const QString& sql, const QVariant& value, bool wait)
{
    auto job = [sql, value](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->getDB());
        if (!q.prepare(sql) || (q.bindValue(0, value), !q.exec()))
            qWarning() << "sql errno:" << q.lastError().text();
    };
    if (wait)
        alarmDb()->sendSqlexec(job);
    else
        alarmDb()->postSqlexec(job);
}
} // namespace

void deleteByTime(const char* table, const QDateTime& time)
{
    deleteWhere(QStringLiteral("DELETE FROM %1 WHERE HappenTime <= :HappenTime").arg(QLatin1String(table)),
                time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), false);
}

void deleteByUser(const char* table, qint64 userId)
{
    deleteWhere(QStringLiteral("DELETE FROM %1 WHERE UserID == :UserID").arg(QLatin1String(table)), qlonglong(userId),
                true);
}

IdConditions idConditions(const QList<ztChannelData*>& channels)
{
    // Ids as SQLite stores them (signed).
    QStringList chs;
    QList<quint64> groups;
    for (const ztChannelData* c : channels) {
        if (!c)
            continue;
        chs << QString::number(qint64(c->m_id));
        if (!groups.contains(c->m_groupId))
            groups << c->m_groupId;
    }
    std::sort(groups.begin(), groups.end());
    QStringList grs;
    for (quint64 g : groups)
        grs << QString::number(qint64(g));
    return {QStringLiteral("GroupChannelID IN(%1)").arg(chs.join(QLatin1Char(','))),
            QStringLiteral("GroupID IN(%1)").arg(grs.join(QLatin1Char(',')))};
}

QHash<qint64, QString> accountNames()
{
    QHash<qint64, QString> names;
    if (ztAccountTableModel* users = Model_ServiceLocator::getUsers())
        for (int i = 0; i < users->rowCount(); ++i)
            if (const ZTUser* u = users->GetUserByRow(i))
                names.insert(u->ID, u->Name);
    return names;
}

QVariant text(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

} // namespace ZtLogSearch
