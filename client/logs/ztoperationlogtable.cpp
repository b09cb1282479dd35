/*
 * Writes, searches and deletes the rows of TOperationLog through the "Alarm" worker. A search is
 * turned into SQL text on the calling thread, run on the worker into compact OperationRow values,
 * and delivered to the receiver; the full ZTOperationLog with its display texts is built later,
 * when a row is asked for. The statement's column order, the cell numbers and the field order of
 * OperationRow depend on each other and have to change together.
 */
#include "ztoperationlogtable.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "model_servicelocator.h"
#include "ztchanneldata.h"
#include "ztlogsearchsupport.h"
#include "ztuser.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <memory>

namespace {

// What an operation log row keeps until its record is made.
struct OperationRow {
    // Filled by position in getOperationLogs. Neighbouring fields share a type, so a changed order
    // would still compile and put ids or names in the wrong place.
    qint64 userId;
    qint64 groupId;
    qint64 groupChannelId;
    QString happenTime;
    QString comment;
    QString userName;
    QString groupName;
    QString channelName;
    QString deviceName;
    qint32 manner;
    quint8 subType;
};

// The placeholders are bound by position from the value list in addOperationLog, so both follow
// the same column order. LogType holds the sub type and Content the manner, not a text.
const char kInsert[] = "INSERT INTO TOperationLog (UserID, GroupID, GroupChannelID, HappenTime, LogType, Content, "
                       "Comment, UserName, GroupName, ChannelName, DeviceName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";


} // namespace

// Writes nothing and returns false unless the login type is 0. For a queued insert, true means
// only that it was handed to the worker; for a log search entry the result tells whether the
// insert succeeded.
bool ZTOperationLogTable::addOperationLog(const ZTOperationLog& log, ZTLogBaseClass::LogLevel)
{
    if (Model_ServiceLocator::zt_nLoginType != 0)
        return false;
    using ZtLogSearch::text;
    const QVariantList values{qlonglong(log.userId),   qlonglong(log.groupId),   qlonglong(log.groupChannelId),
                              text(log.happenTime),    int(log.subType),         int(log.manner),
                              text(log.comment),       text(log.userName),       text(log.groupName),
                              text(log.channelName),   text(log.deviceName)};
    if (log.subType != ZTOperationLog::Op_LogSearch) {
        ZtLogSearch::alarmDb()->postSql(QLatin1String(kInsert), values);
        return true;
    }
    bool ok = false;
    // Blocks until the job has run. The lambda depends on that, as it uses values and ok by
    // reference from this stack frame.
    ZtLogSearch::alarmDb()->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->getDB());
        if (!q.prepare(QLatin1String(kInsert))) {
            db->execQuery(q);
            return;
        }
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        ok = db->execQuery(q);
    });
    return ok;
}

// A number outside 1 to 12 gets an empty text, with -1 marking the miss so that no text is looked
// up for it.
QString ZTOperationLogTable::getOperationType(ZTOperationLog::OperationSubType sub)
{
    static const QHash<int, int> ids = {{1, 919}, {2, 738}, {3, 739}, {4, 740},  {5, 741},  {6, 689},
                                        {7, 742}, {8, 216}, {9, 743}, {10, 744}, {11, 745}, {12, 654}};
    const int id = ids.value(int(sub), -1);
    return id < 0 ? QString() : LoadStringFromID(id);
}

// Builds the display text from the sub type and, where it matters, the manner. A combination that
// is not listed gives an empty text. The device name is appended only for device and device
// parameter operations.
QString ZTOperationLogTable::getOperationString(ZTOperationLog::OperationSubType sub,
                                                ZTOperationLog::OperationManner manner, QString deviceName)
{
    auto byManner = [manner](std::initializer_list<std::pair<int, int>> rows) {
        for (const auto& r : rows)
            if (r.first == int(manner))
                return LoadStringFromID(r.second);
        return QString();
    };
    switch (sub) {
    case ZTOperationLog::Op_Device: {
        // Manner 1 gives text 691 followed by the device name. An unlisted manner stays empty, so
        // the name never appears without its verb.
        const QString t = byManner({{0, 690}, {1, 691}, {2, 692}});
        return t.isEmpty() ? t : t + deviceName;
    }
    case ZTOperationLog::Op_Group:
        switch (manner) {
        case ZTOperationLog::Add: return QStringLiteral("Add group");
        case ZTOperationLog::Delete: return QStringLiteral("Delete group");
        case ZTOperationLog::Modify: return QStringLiteral("Modify group");
        default: return QString();
        }
    case ZTOperationLog::Op_GroupChannel: return byManner({{0, 699}, {1, 700}, {2, 701}});
    case ZTOperationLog::Op_DeviceParameter: return LoadStringFromID(707) + deviceName;
    case ZTOperationLog::Op_LivePreview: return byManner({{3, 696}, {4, 697}});
    case ZTOperationLog::Op_Ptz: return byManner({{5, 698}});
    case ZTOperationLog::Op_CameraParameter: return LoadStringFromID(702);
    case ZTOperationLog::Op_RemotePlayback: return byManner({{3, 703}, {4, 704}});
    case ZTOperationLog::Op_LocalPlayback: return byManner({{3, 705}, {4, 706}});
    case ZTOperationLog::Op_LogSearch: return LoadStringFromID(708);
    case ZTOperationLog::Op_LogBackup: return LoadStringFromID(709);
    case ZTOperationLog::Op_UserAccount: return byManner({{0, 710}, {1, 711}, {2, 712}});
    default: return QString();
    }
}

// Chooses the column that ties a row to the selected channels: device parameter operations are
// matched by group, a search over every sub type by either id, and the rest by channel.
QString ZTOperationLogTable::getGrpChStr(QList<ztChannelData*>& channels, ZTOperationLog::OperationSubType sub)
{
    const ZtLogSearch::IdConditions ids = ZtLogSearch::idConditions(channels);
    const QString& channel = ids.channels;
    const QString& group = ids.groups;
    if (sub == ZTOperationLog::Op_DeviceParameter)
        return group;
    if (sub == ZTOperationLog::Op_All)
        return QStringLiteral("(%1 OR %2)").arg(channel, group);
    return channel;
}

QString ZTOperationLogTable::constructQueryString(ZTUser* user, QList<ztChannelData*>& channels,
                                                  ZTOperationLog::OperationSubType sub, QDateTime start, QDateTime end)
{
    QStringList c{ZtLogSearch::userCondition(user)};
    // Device and group operations are not tied to the chosen channels.
    if (!channels.isEmpty() && sub != ZTOperationLog::Op_Device && sub != ZTOperationLog::Op_Group)
        c << getGrpChStr(channels, sub);
    // Op_All is a search choice and adds no LogType condition, so rows of every sub type match.
    if (sub != ZTOperationLog::Op_All)
        c << QStringLiteral("LogType = %1").arg(int(sub));
    c << ZtLogSearch::timeCondition(start, end);
    // getOperationLogs reads these columns by index, from ID at 0 to DeviceName at 11. The newest
    // rows come first.
    return QStringLiteral("SELECT ID, UserID, GroupID, GroupChannelID, HappenTime, LogType, Content, Comment, "
                          "UserName, GroupName, ChannelName, DeviceName FROM TOperationLog")
        + ZtLogSearch::whereClause(c) + QStringLiteral(" ORDER BY HappenTime DESC");
}

QString ZTOperationLogTable::constructQueryString(ZTUser* user, QList<ztChannelData*>& channels, QDateTime start,
                                                  QDateTime end)
{
    return constructQueryString(user, channels, ZTOperationLog::Op_All, start, end);
}

void ZTOperationLogTable::getOperationLogs(ZTUser* user, QList<ztChannelData*> channels,
                                           ZTOperationLog::OperationSubType sub, QDateTime start, QDateTime end,
                                           QObject* receiver)
{
    // The text is built before posting because it reads the user and channel objects. The job then
    // carries only the string and a guarded receiver pointer, so it does not depend on those
    // objects still existing.
    const QString sql = constructQueryString(user, channels, sub, start, end);
    if (sql.isEmpty())
        return;
    QPointer<QObject> to(receiver);
    ZtLogSearch::alarmDb()->postSqlexec([sql, to](ztDataBase* db) {
        // This function runs once per requested record, not during the search. The type and
        // content texts are therefore looked up at that moment, and nothing but the row is
        // captured.
        auto rows = std::make_shared<ZtLogRowsOf<OperationRow>>([](const OperationRow& r) {
            auto* log = new ZTOperationLog;
            log->userId = r.userId;
            log->groupId = r.groupId;
            log->groupChannelId = r.groupChannelId;
            log->happenTime = r.happenTime;
            log->subType = ZTOperationLog::OperationSubType(r.subType);
            log->manner = ZTOperationLog::OperationManner(r.manner);
            log->comment = r.comment;
            log->userName = r.userName;
            log->groupName = r.groupName;
            log->channelName = r.channelName;
            log->deviceName = r.deviceName;
            log->typeText = getOperationType(log->subType);
            log->contentText = log->userName + QStringLiteral(": ")
                + getOperationString(log->subType, log->manner, log->deviceName);
            return log;
        });
        ZtLogSearch::forEachRow(db, sql, [&](const ZtLogSearch::Cells& c) {
            // Column 0, the ID, is not kept. The last two cells are swapped against the statement,
            // because OperationRow has the manner (column 6) before the sub type (column 5).
            rows->rows.push_back({c.integer(1), c.integer(2), c.integer(3), c.text(4), c.text(7), c.text(8), c.text(9),
                                  c.text(10), c.text(11), int(c.integer(6)), quint8(c.integer(5))});
            return true;
        });
        // Sent whatever forEachRow returned, so a receiver that still exists also gets an event
        // for an empty result, or for the rows read before a failure.
        ZtLogSearch::deliver(to, ZtLogRowsPtr(std::move(rows)));
    });
}

void ZTOperationLogTable::deleteOperationLogsByTime(QDateTime time)
{
    ZtLogSearch::deleteByTime("TOperationLog", time);
}

// Returns once the worker has run the deletion, unlike the deletion by time, which is only queued.
void ZTOperationLogTable::deleteOperationLogsByUserID(qint64 id)
{
    ZtLogSearch::deleteByUser("TOperationLog", id);
}

int ZTOperationLogTable::judgeQueryTypeFromParams(ZTUser* user)
{
    return user ? 2 : 1;
}

// Gives 1 in the cases where constructQueryString leaves out the channel condition, and 5 where
// the chosen channels narrow the search. The two tests have to stay in step.
int ZTOperationLogTable::judgeLogLevelFromParams(QList<ztChannelData*>& channels, ZTOperationLog::OperationSubType sub)
{
    if (sub == ZTOperationLog::Op_Device || sub == ZTOperationLog::Op_Group || channels.isEmpty())
        return 1;
    return 5;
}
