// TOperationLog of "Alarm": the insert (batched, except log searches, which
// wait), the search and the deletions. Nothing is written in device-login
// mode. The names are stored with the row and come back from it.
#pragma once

#include "ztlogbaseclass.h"

#include <QDateTime>
#include <QList>
#include <QObject>

class ZTUser;
class ztChannelData;

class ZTOperationLogTable : public QObject
{
public:
    explicit ZTOperationLogTable(QObject* parent = nullptr) : QObject(parent) {}

    // False in device-login mode; for sub type 10 whether the row was
    // written (the caller waits); true otherwise. The level does not change
    // the row.
    bool addOperationLog(const ZTOperationLog& log, ZTLogBaseClass::LogLevel level);

    static QString getOperationType(ZTOperationLog::OperationSubType sub);
    // deviceName follows the text directly where the operation names a device.
    static QString getOperationString(ZTOperationLog::OperationSubType sub, ZTOperationLog::OperationManner manner,
                                      QString deviceName);
    static QString getGrpChStr(QList<ztChannelData*>& channels, ZTOperationLog::OperationSubType sub);
    QString constructQueryString(ZTUser* user, QList<ztChannelData*>& channels, ZTOperationLog::OperationSubType sub,
                                 QDateTime start, QDateTime end);
    QString constructQueryString(ZTUser* user, QList<ztChannelData*>& channels, QDateTime start, QDateTime end);
    // The channel list only shapes the statement.
    void getOperationLogs(ZTUser* user, QList<ztChannelData*> channels, ZTOperationLog::OperationSubType sub,
                          QDateTime start, QDateTime end, QObject* receiver);
    void deleteOperationLogsByTime(QDateTime time);
    void deleteOperationLogsByUserID(qint64 id);
    int judgeQueryTypeFromParams(ZTUser* user);
    int judgeLogLevelFromParams(QList<ztChannelData*>& channels, ZTOperationLog::OperationSubType sub);
};
