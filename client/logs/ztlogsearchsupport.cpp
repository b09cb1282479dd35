#include "ztlogsearchsupport.h"

#include "databasework.h"
#include "model_servicelocator.h"
#include "qlogevent.h"
#include "ztuser.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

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

QVariant text(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

} // namespace ZtLogSearch
