// TAlarmLog of "Alarm": insert statements for the batch writer, the search
// and the deletions. Values from outside (comments, names) reach SQL only
// as bound values; a search statement holds only the program's numbers and
// times.
#pragma once

#include "databasework.h"
#include "ztlogbaseclass.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVector>

class QObject;
class ZTUser;
class ztChannelData;
class ztDataBase;

class ZTAlarmLogTable : public QObject
{
public:
    explicit ZTAlarmLogTable(QObject* parent = nullptr) : QObject(parent) {}

    // The insert of one record by its level (an empty statement, which adds
    // no row, for levels other than 1, 2, 4 and 5).
    static ztBatchedSql getAddStr(ZTAlarmLog& log);
    // Queues the record's statement to the batch writer; true.
    bool addAlarmLog(ZTAlarmLog& log);
    // Hands ready statements to the batch writer in one call (empty ones are
    // skipped); true.
    bool addAlarmLog(const QVector<ztBatchedSql>& statements);

    static QString getAlarmType(ZTAlarmLog::AlarmSubType sub);
    static QString getAlarmString(ZTAlarmLog::AlarmSubType sub);
    static QString getGrpChStr(QList<ztChannelData*>& channels, ZTAlarmLog::AlarmSubType sub);
    QString constructQueryString(ZTUser* user, QList<ztChannelData*>& channels, ZTAlarmLog::AlarmSubType sub,
                                 QDateTime start, QDateTime end);
    // Every sub type.
    QString constructQueryString(ZTUser* user, QList<ztChannelData*>& channels, QDateTime start, QDateTime end);
    // Starts the search; the records (at most the 4000 newest) reach the
    // receiver as a QlogEvent. deletedChannels: the list holds entries of
    // the deleted-channel tree, whose group name they keep themselves.
    void getAlarmLogs(ZTUser* user, QList<ztChannelData*> channels, bool deletedChannels, ZTAlarmLog::AlarmSubType sub,
                      QDateTime start, QDateTime end, QObject* receiver);
    // Queued: every row at or before the time.
    void deleteAlarmLogsByTime(QDateTime time);
    // Blocking: every row of the user.
    void deleteAlarmLogsByUserID(qint64 id);

    int judgeQueryTypeFromParams(ZTUser* user);
    int judgeLogLevelFromParams(QList<ztChannelData*>& channels, ZTAlarmLog::AlarmSubType sub);

    // Worker thread: the Name of the row with that ID of one of the
    // program's tables (TGroup, TGroupChannel, TDevice, TUser); empty for
    // any other table, no connection, a failure or no row.
    static QString getNameByID(ztDataBase* db, QString table, qint64 id);

    static constexpr int kMaxRecords = 4000;
};
