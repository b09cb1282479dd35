#include "ztalarmlogtable.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "qlogevent.h"
#include "ztaccounttablemodel.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztlogsearchsupport.h"
#include "zttreemodel.h"
#include "ztuser.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <algorithm>
#include <memory>

namespace {

// Names a search needs, copied on the main thread before its job is
// posted: the worker never reads the models or the tree.
struct NamedEntry {
    quint64 groupId;
    quint64 channelId;
    QString channelName;
    QString groupName;
};

// What an alarm log row keeps until its record is made.
struct AlarmRow {
    qint64 userId;
    quint64 groupId;
    quint64 groupChannelId;
    QString happenTime;
    QString comment;
    quint32 content;
    quint8 subType;
};


} // namespace

ztBatchedSql ZTAlarmLogTable::getAddStr(ZTAlarmLog& log)
{
    using ZtLogSearch::text;
    const QVariant user = qlonglong(log.userId);
    const QVariant group = qulonglong(log.groupId);
    const QVariant device = qulonglong(log.groupDeviceId);
    const QVariant channel = qulonglong(log.groupChannelId);
    const QVariantList tail{text(log.happenTime), int(log.subType), qlonglong(log.content), text(log.comment)};
    switch (log.logLevel) {
    case ZTLogBaseClass::UserLevel:
        return {QStringLiteral("INSERT INTO TAlarmLog (UserID, HappenTime, LogType, Content, Comment) VALUES (?, ?, ?, ?, ?)"),
                QVariantList{user} + tail};
    case ZTLogBaseClass::GroupLevel:
        return {QStringLiteral("INSERT INTO TAlarmLog (UserID, GroupID, HappenTime, LogType, Content, Comment) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                QVariantList{user, group} + tail};
    case ZTLogBaseClass::DeviceLevel:
        return {QStringLiteral("INSERT INTO TAlarmLog (UserID, GroupID, GroupDeviceID, HappenTime, LogType, Content, "
                               "Comment) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                QVariantList{user, group, device} + tail};
    case ZTLogBaseClass::ChannelLevel:
        return {QStringLiteral("INSERT INTO TAlarmLog (UserID, GroupID, GroupDeviceID, GroupChannelID, HappenTime, "
                               "LogType, Content, Comment) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                QVariantList{user, group, device, channel} + tail};
    }
    return {};
}

bool ZTAlarmLogTable::addAlarmLog(ZTAlarmLog& log)
{
    const ztBatchedSql s = getAddStr(log);
    if (!s.sql.isEmpty())
        ZtLogSearch::alarmDb()->postSql(s.sql, s.values);
    return true;
}

bool ZTAlarmLogTable::addAlarmLog(const QVector<ztBatchedSql>& statements)
{
    QVector<ztBatchedSql> ready;
    ready.reserve(statements.size());
    for (const ztBatchedSql& s : statements)
        if (!s.sql.isEmpty())
            ready << s;
    if (!ready.isEmpty())
        ZtLogSearch::alarmDb()->postSqlList(ready);
    return true;
}

QString ZTAlarmLogTable::getAlarmType(ZTAlarmLog::AlarmSubType sub)
{
    static const QHash<int, int> ids = {{3, 731},  {4, 732},  {5, 733},   {6, 257},   {8, 186},   {9, 120},
                                        {10, 250}, {11, 734}, {12, 179},  {13, 83},   {14, 688},  {15, 1243},
                                        {16, 1251}, {17, 1252}, {18, 1254}, {19, 1253}};
    const int id = ids.value(int(sub), -1);
    return id < 0 ? QString() : LoadStringFromID(id);
}

QString ZTAlarmLogTable::getAlarmString(ZTAlarmLog::AlarmSubType sub)
{
    static const QHash<int, int> ids = {{3, 685},  {4, 686},  {5, 687},   {6, 257},   {8, 186},   {9, 120},
                                        {10, 250}, {11, 734}, {12, 179},  {13, 83},   {14, 688},  {16, 1251},
                                        {17, 1252}, {18, 1254}, {19, 1253}};
    const int id = ids.value(int(sub), -1);
    return id < 0 ? QString() : LoadStringFromID(id);
}

QString ZTAlarmLogTable::getGrpChStr(QList<ztChannelData*>& channels, ZTAlarmLog::AlarmSubType sub)
{
    const ZtLogSearch::IdConditions ids = ZtLogSearch::idConditions(channels);
    const QString& channel = ids.channels;
    const QString& group = ids.groups;
    if (sub >= ZTAlarmLog::Alarm_Device && sub <= ZTAlarmLog::Alarm_DevLog19)
        return group; // these rows carry no channel
    if (sub == ZTAlarmLog::Alarm_All)
        return QStringLiteral("(%1 AND %2)").arg(channel, group);
    return channel;
}

QString ZTAlarmLogTable::constructQueryString(ZTUser* user, QList<ztChannelData*>& channels,
                                              ZTAlarmLog::AlarmSubType sub, QDateTime start, QDateTime end)
{
    QStringList c{ZtLogSearch::userCondition(user)};
    if (!channels.isEmpty())
        c << getGrpChStr(channels, sub);
    if (sub != ZTAlarmLog::Alarm_All)
        c << QStringLiteral("LogType = %1").arg(int(sub));
    c << ZtLogSearch::timeCondition(start, end);
    return QStringLiteral("SELECT ID, UserID, GroupID, GroupChannelID, HappenTime, LogType, Content, Comment FROM "
                          "TAlarmLog")
        + ZtLogSearch::whereClause(c) + QStringLiteral(" ORDER BY HappenTime DESC");
}

QString ZTAlarmLogTable::constructQueryString(ZTUser* user, QList<ztChannelData*>& channels, QDateTime start,
                                              QDateTime end)
{
    return constructQueryString(user, channels, ZTAlarmLog::Alarm_All, start, end);
}

void ZTAlarmLogTable::getAlarmLogs(ZTUser* user, QList<ztChannelData*> channels, bool deletedChannels,
                                   ZTAlarmLog::AlarmSubType sub, QDateTime start, QDateTime end, QObject* receiver)
{
    const QString sql = sub == ZTAlarmLog::Alarm_All ? constructQueryString(user, channels, start, end)
                                                     : constructQueryString(user, channels, sub, start, end);
    qCDebug(ztDebugLog) << "sql:" << sql;

    QVector<NamedEntry> entries;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    for (const ztChannelData* c : channels) {
        if (!c)
            continue;
        NamedEntry e{c->m_groupId, c->m_id, c->itemName(), QString()};
        if (deletedChannels) {
            e.groupName = c->m_groupName;
        } else if (tree) {
            if (const ztGroupData* g = tree->getGroupByGrpID(c->m_groupId))
                e.groupName = g->itemName();
        }
        entries << e;
    }
    const QHash<qint64, QString> userNames = ZtLogSearch::accountNames();
    QPointer<QObject> to(receiver);
    ZtLogSearch::alarmDb()->postSqlexec([sql, entries, userNames, to](ztDataBase* db) {
        auto rows = std::make_shared<ZtLogRowsOf<AlarmRow>>([entries, userNames](const AlarmRow& r) {
            auto* log = new ZTAlarmLog;
            log->userId = r.userId;
            log->groupId = r.groupId;
            log->groupChannelId = r.groupChannelId;
            log->happenTime = r.happenTime;
            log->subType = ZTAlarmLog::AlarmSubType(r.subType);
            log->content = r.content;
            log->comment = r.comment;
            log->typeText = getAlarmType(log->subType);
            log->contentText = log->comment.isEmpty() ? getAlarmString(log->subType) : log->comment;
            for (const NamedEntry& e : entries) {
                if (e.groupId != log->groupId || e.channelId != log->groupChannelId)
                    continue;
                log->channelName = e.channelName;
                log->groupName = e.groupName;
                log->userName = userNames.value(log->userId);
            }
            return log;
        });
        ZtLogSearch::forEachRow(db, sql, [&](const ZtLogSearch::Cells& c) {
            // Ids are 64-bit: values from 2^31 up must still match.
            rows->rows.push_back({c.integer(1), quint64(c.integer(2)), quint64(c.integer(3)), c.text(4), c.text(7),
                                  quint32(c.integer(6)), quint8(c.integer(5))});
            return int(rows->rows.size()) < kMaxRecords; // the newest come first
        });
        ZtLogSearch::deliver(to, ZtLogRowsPtr(std::move(rows)));
    });
}

void ZTAlarmLogTable::deleteAlarmLogsByTime(QDateTime time)
{
    ZtLogSearch::deleteByTime("TAlarmLog", time);
}

void ZTAlarmLogTable::deleteAlarmLogsByUserID(qint64 id)
{
    ZtLogSearch::deleteByUser("TAlarmLog", id);
}

int ZTAlarmLogTable::judgeQueryTypeFromParams(ZTUser* user)
{
    return user ? 2 : 1;
}

int ZTAlarmLogTable::judgeLogLevelFromParams(QList<ztChannelData*>& channels, ZTAlarmLog::AlarmSubType)
{
    return channels.isEmpty() ? 1 : 5;
}

QString ZTAlarmLogTable::getNameByID(ztDataBase* db, QString table, qint64 id)
{
    static const QSet<QString> tables = {QStringLiteral("TGroup"), QStringLiteral("TGroupChannel"),
                                         QStringLiteral("TDevice"), QStringLiteral("TUser")};
    if (!db || !db->isOpen() || !tables.contains(table))
        return QString();
    QSqlQuery q(db->getDB());
    if (!q.prepare(QStringLiteral("SELECT Name FROM %1 WHERE ID = ?").arg(table))) {
        qWarning() << "sql errno:" << q.lastError().text();
        return QString();
    }
    q.bindValue(0, qlonglong(id));
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}
