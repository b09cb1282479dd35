/*
 * Supplies what the log tables use to build, run and hand over a search. The condition functions
 * yield SQL text that whereClause joins; a job on the "Alarm" worker passes the finished statement
 * to forEachRow, which presents each row through Cells, and deliver then carries the result to the
 * main thread as a QlogEvent. Deletions use the same worker through deleteWhere, either queued or
 * waited for.
 */
#include "ztlogsearchsupport.h"

#include "databasework.h"
#include "model_servicelocator.h"
#include "qlogevent.h"
#include "ztaccounttablemodel.h"
#include "ztchanneldata.h"
#include "ztuser.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

#include <sqlite3.h>

#include <algorithm>

namespace ZtLogSearch {

DataBaseWrap* alarmDb()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
}

// A given user wins over the login, so a super user who picks an account still gets only that
// account's rows.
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

// Both ends are inclusive to the second. The comparison is between texts, which follows time only
// because the fields are zero-padded and run from year down to second; HappenTime has to be stored
// in this same format.
QString timeCondition(const QDateTime& start, const QDateTime& end)
{
    const QString f = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return QStringLiteral("HappenTime >= '%1' AND HappenTime <= '%2'").arg(start.toString(f), end.toString(f));
}

// Needs at least one non-empty condition, since the keyword is written regardless. The time
// condition provides it when the super user's condition is empty.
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
    // The receiver is tested on the application object's thread, so one that lives there cannot be
    // deleted between the test and the post. Until the event takes the records, the lambda is what
    // must free them.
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

namespace {

// The connection's own handle when it is SQLite's driver from Qt: that
// plugin uses the system SQLite this library links, so the handle is ours to
// use. SQLCipher's driver keeps its SQLite to itself: its connections, like
// any other driver's, are read through QtSql.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.driver())
        return nullptr;
    // The variant stores the sqlite3* itself, so constData points at that pointer and is
    // dereferenced once more. The type name is compared first because the cast checks nothing.
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

} // namespace

qint64 Cells::integer(int column) const
{
    if (m_stmt)
        return sqlite3_column_int64(m_stmt, column);
    return m_query->value(column).toLongLong();
}

QString Cells::text(int column) const
{
    if (m_stmt) {
        // The text is fetched before its byte count: this call may convert the value, and the
        // count then refers to the UTF-8 form. The pointer lasts only until the next step, so the
        // characters are copied.
        const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return s ? QString::fromUtf8(s, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    return m_query->value(column).toString();
}

bool forEachRow(ztDataBase* db, const QString& sql, const std::function<bool(const Cells&)>& onRow)
{
    if (!db || !db->isOpen())
        return false;
    Cells cells;
    const QSqlDatabase conn = db->getDB();
    if (sqlite3* handle = sqliteHandle(conn)) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), text.size(), &cells.m_stmt, nullptr) != SQLITE_OK) {
            qWarning() << "sql errno:" << sqlite3_errmsg(handle) << "sql :" << sql;
            sqlite3_finalize(cells.m_stmt);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(cells.m_stmt)) == SQLITE_ROW)
            if (!onRow(cells)) {
                // A stop asked for by onRow counts as success. Left at SQLITE_ROW, the code would
                // be logged as an error and returned as false.
                rc = SQLITE_DONE;
                break;
            }
        if (rc != SQLITE_DONE)
            qWarning() << "sql errno:" << sqlite3_errmsg(handle) << "sql :" << sql;
        sqlite3_finalize(cells.m_stmt);
        return rc == SQLITE_DONE;
    }
    // Forward only: the rows are read once and no copy of them stays behind.
    QSqlQuery query(conn);
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        qWarning() << "sql errno:" << query.lastError().text();
        return false;
    }
    if (!db->execQuery(query))
        return false;
    cells.m_query = &query;
    while (query.next())
        if (!onRow(cells))
            break;
    return true;
}

namespace {
void deleteWhere(const QString& sql, const QVariant& value, bool wait)
{
    // Captures copies, because a posted job may run after this function has returned.
    auto job = [sql, value](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->getDB());
        // Position 0 is the statement's single named placeholder. The comma expression binds only
        // after a successful prepare and before exec.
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
        // Channels 7 and 5 in groups 3 and 1 give "GroupChannelID IN(7,5)" and "GroupID IN(1,3)".
        // The signed cast turns an id above the qint64 range into the negative number SQLite holds
        // for it.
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
