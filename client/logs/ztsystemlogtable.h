// TSystemLog of "Alarm": the batched insert, the search and the deletions.
// Nothing is written in device-login mode.
#pragma once

#include "ztlogbaseclass.h"

#include <QDateTime>
#include <QObject>

class ZTUser;

class ZTSystemLogTable : public QObject
{
public:
    explicit ZTSystemLogTable(QObject* parent = nullptr) : QObject(parent) {}

    void addSystemLog(const ZTSystemLog& log);

    static QString getSystemLogType(ZTSystemLog::SystemSubType sub);
    static QString getSystemLogString(ZTSystemLog::SystemSubType sub);
    QString constructQueryString(const ZTUser* user, ZTSystemLog::SystemSubType sub, QDateTime start, QDateTime end);
    QString constructQueryString(const ZTUser* user, QDateTime start, QDateTime end);
    void getSystemLogs(const ZTUser* user, ZTSystemLog::SystemSubType sub, QDateTime start, QDateTime end,
                       QObject* receiver);
    void deleteSystemLogsByTime(QDateTime time);
    void deleteSystemLogsByUserID(qint64 id);
    int judgeQueryTypeFromParams(const ZTUser* user);
};
