// The one door through which features write the user-visible logs: alarm
// logs (as ready statements the alarm handling writes in one batch, or at
// once for device alarms), operation and system logs (none in device-login
// mode), the queries of the log page, and the keeping time: old logs are
// deleted at start-up and every midnight.
//
// All entry points run on the main thread; the rows are written, searched
// and deleted by jobs of the "Alarm" worker, so none of them waits (except a
// log search's own operation row, see ZTOperationLogTable).
#pragma once

#include "databasework.h"
#include "ztlogbaseclass.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

class DeviceIteminfo;
class ZTUser;
class ztChannelData;
class ztGroupData;

class ZTLog : public QObject
{
    Q_OBJECT
public:
    // Made on first use; null once the process-exit clean-up destroyed it.
    static ZTLog* instance();

    // --- alarm logs ---
    // The statement of a channel alarm of the client's alarm type, for the
    // current user; empty for types that are not logged (3, 4, 15 and up).
    ztBatchedSql chAlarm(int alarmType, ztChannelData* channel, QDateTime time);
    ztBatchedSql devAlarm(DeviceIteminfo* device, int subType, int level, QDateTime time, int value);
    // Writes one device alarm row (level 2) with the content as comment.
    void addAlarmLog_dev(DeviceIteminfo* device, ZTAlarmLog::AlarmSubType subType, QDateTime time, QString content);

    // --- operation logs ---
    void AddDeviceOperation(DeviceIteminfo* device);
    void ModifyDeviceOperation(DeviceIteminfo* device);
    void DelDeviceOperation(DeviceIteminfo* device);
    void SetDeviceParameter(DeviceIteminfo* device);
    void AddGroupOperation(ztGroupData* group);
    void ModifyGroupOperation(ztGroupData* group);
    void DelGroupOperation(ztGroupData* group);
    void AddGroupChannelOperation(ztChannelData* channel);
    void ModifyGroupChannelOperation(ztChannelData* channel);
    void DelGroupChannelOperation(ztChannelData* channel);
    void StartNetworkPreviewOperation(ztChannelData* channel);
    void StopNetworkPreviewOperation(ztChannelData* channel);
    void PtzCtr(ztChannelData* channel);
    void SetCameraParameter(ztChannelData* channel);
    void StartRemotePlaybackOperation(ztChannelData* channel);
    void StopRemotePlaybackOperation(ztChannelData* channel);
    void StartLocalPlaybackOperation(ztChannelData* channel);
    void StopLocalPlaybackOperation(ztChannelData* channel);

    // --- system logs ---
    void UserLogin();
    void UserLogoff();
    void Lock();
    void Unlock();
    bool LogSearchOperation();
    void LogBackupOperation();
    void AddUserAccountOperation(QString userName);
    void ModifyUserAccountOperation(QString userName);
    void DelUserAccountOperation(QString userName);

    // --- the log page ---
    // Texts of the sub types of main type 0 (alarm), 1 (operation) or 2
    // (system), in catalogue order; empty for another main type.
    QStringList getLogSubTypeList(int mainType);
    // subTypeIndex is a position in that list; the result reaches the
    // receiver as a QlogEvent. Another main type (or position) starts nothing.
    void getLogs(ZTUser* user, QList<ztChannelData*>& channels, bool deletedChannels, int subTypeIndex,
                 QDateTime start, QDateTime end, int mainType, QObject* receiver);

    // --- keeping time ---
    // 15 for index 1, 30 for 2, 7 otherwise.
    static int getDaysFromIndex(int index);
    // Deletes what is older than the keeping time ("gen/logkeepingtime") and
    // arms the log timer for the next midnight (both by ZtClock).
    static void delLogsAndSetLogTimer();
    static void deleteLogsByTime(QDateTime cutoff);

private:
    ZTLog() = default;
    friend struct ZTLogReaper;

    void addOperationLog_internal(int subType, int manner, int level);
    void addOperationLog_internalForDev(DeviceIteminfo* device, int subType, int manner, int level);
    void addOperationLog_internalForGrp(ztGroupData* group, int subType, int manner, int level);
    void addOperationLog_internalForCh(ztChannelData* channel, int subType, int manner, int level);
    void autoAssignment(ZTOperationLog& log, int subType, int manner);
    void autoAssignmentForDev(ZTOperationLog& log, DeviceIteminfo* device);
    void autoAssignmentForGrp(ZTOperationLog& log, ztGroupData* group);
    void autoAssignmentForCh(ZTOperationLog& log, ztChannelData* channel);
    void addSystemLog_internal(int subType, const QString& content);
};
