#include "ztsystemlogtable.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "model_servicelocator.h"
#include "ztaccounttablemodel.h"
#include "ztlogsearchsupport.h"
#include "ztuser.h"

#include <QHash>
#include <QVariant>

#include <memory>

void ZTSystemLogTable::addSystemLog(const ZTSystemLog& log)
{
    if (Model_ServiceLocator::zt_nLoginType != 0)
        return;
    using ZtLogSearch::text;
    ZtLogSearch::alarmDb()->postSql(
        QStringLiteral("INSERT INTO TSystemLog (UserID, HappenTime, LogType, Content, Comment) VALUES (?, ?, ?, ?, ?)"),
        {qlonglong(log.userId), text(log.happenTime), int(log.subType), qlonglong(log.content), text(log.comment)});
}

QString ZTSystemLogTable::getSystemLogType(ZTSystemLog::SystemSubType sub)
{
    static const QHash<int, int> ids = {{1, 713}, {2, 714}, {3, 715}, {4, 935}, {5, 744}, {6, 745}, {7, 654}};
    const int id = ids.value(int(sub), -1);
    return id < 0 ? QString() : LoadStringFromID(id);
}

QString ZTSystemLogTable::getSystemLogString(ZTSystemLog::SystemSubType sub)
{
    static const QHash<int, int> ids = {{1, 973}, {2, 716}, {3, 715}, {4, 935}, {5, 708}, {6, 709}};
    const int id = ids.value(int(sub), -1);
    return id < 0 ? QString() : LoadStringFromID(id);
}

QString ZTSystemLogTable::constructQueryString(const ZTUser* user, ZTSystemLog::SystemSubType sub, QDateTime start,
                                               QDateTime end)
{
    QStringList c{ZtLogSearch::userCondition(user)};
    if (sub != ZTSystemLog::System_All)
        c << QStringLiteral("LogType = %1").arg(int(sub));
    c << ZtLogSearch::timeCondition(start, end);
    return QStringLiteral("SELECT ID, UserID, HappenTime, LogType, Content, Comment FROM TSystemLog")
        + ZtLogSearch::whereClause(c) + QStringLiteral(" ORDER BY HappenTime DESC");
}

QString ZTSystemLogTable::constructQueryString(const ZTUser* user, QDateTime start, QDateTime end)
{
    return constructQueryString(user, ZTSystemLog::System_All, start, end);
}

namespace {

// What a system log row keeps until its record is made.
struct SystemRow {
    qint64 userId;
    QString happenTime;
    QString comment;
    quint32 content;
    quint8 subType;
};

} // namespace

void ZTSystemLogTable::getSystemLogs(const ZTUser* user, ZTSystemLog::SystemSubType sub, QDateTime start,
                                     QDateTime end, QObject* receiver)
{
    const QString sql = constructQueryString(user, sub, start, end);
    // The account names, copied here: the job runs on the worker.
    const QHash<qint64, QString> userNames = ZtLogSearch::accountNames();
    QPointer<QObject> to(receiver);
    ZtLogSearch::alarmDb()->postSqlexec([sql, userNames, to](ztDataBase* db) {
        auto rows = std::make_shared<ZtLogRowsOf<SystemRow>>([userNames](const SystemRow& r) {
            auto* log = new ZTSystemLog;
            log->userId = r.userId;
            log->happenTime = r.happenTime;
            log->subType = ZTSystemLog::SystemSubType(r.subType);
            log->content = r.content;
            log->comment = r.comment;
            log->typeText = getSystemLogType(log->subType);
            log->userName = userNames.value(log->userId);
            log->contentText = log->comment.isEmpty()
                ? log->userName + QStringLiteral(": ") + getSystemLogString(log->subType)
                : log->comment;
            return log;
        });
        ZtLogSearch::forEachRow(db, sql, [&](const ZtLogSearch::Cells& c) {
            rows->rows.push_back({c.integer(1), c.text(2), c.text(5), quint32(c.integer(4)), quint8(c.integer(3))});
            return true;
        });
        ZtLogSearch::deliver(to, ZtLogRowsPtr(std::move(rows)));
    });
}

void ZTSystemLogTable::deleteSystemLogsByTime(QDateTime time)
{
    ZtLogSearch::deleteByTime("TSystemLog", time);
}

void ZTSystemLogTable::deleteSystemLogsByUserID(qint64 id)
{
    ZtLogSearch::deleteByUser("TSystemLog", id);
}

int ZTSystemLogTable::judgeQueryTypeFromParams(const ZTUser* user)
{
    return user ? 2 : 1;
}
