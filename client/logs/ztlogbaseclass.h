// One log entry in memory: the base (display texts, also used alone for
// device log entries) and the three kinds of the client's own logs.
#pragma once

#include <QObject>
#include <QString>

class ZTLogBaseClass : public QObject
{
public:
    // Which ids an alarm row carries: the user only; also the group; also the
    // device; also the channel. Other values build no alarm statement.
    enum LogLevel : qint32 { UserLevel = 1, GroupLevel = 2, DeviceLevel = 4, ChannelLevel = 5 };

    explicit ZTLogBaseClass(QObject* parent = nullptr);
    ~ZTLogBaseClass() override;

    QString userName;
    QString groupName;
    QString deviceName;
    QString channelName;
    QString happenTime; // local time, "yyyy-MM-dd hh:mm:ss"
    QString contentText;
    QString typeText;
    QString comment;
};

class ZTAlarmLog : public ZTLogBaseClass
{
public:
    enum AlarmSubType : quint8 {
        Alarm_Motion = 3,
        Alarm_VideoLoss = 4, // also video cover
        Alarm_Input = 5,
        Alarm_Kind14 = 6,    // client alarm type 14
        Alarm_Kind13 = 7,    // client alarm type 13
        Alarm_Perimeter = 8,
        Alarm_LineCrossing = 9,
        Alarm_Stationary = 10,
        Alarm_Pir = 11,
        Alarm_Pedestrian = 12,
        Alarm_Face = 13,
        Alarm_CrossCounting = 14,
        Alarm_Device = 15,   // alarm reports of the device itself
        Alarm_DevLog16 = 16, // JSON device log events, chosen by the alarm handling
        Alarm_DevLog17 = 17,
        Alarm_DevLog18 = 18,
        Alarm_DevLog19 = 19,
        Alarm_All = 20,      // searches only
    };

    explicit ZTAlarmLog(QObject* parent = nullptr);

    qint64 userId = 0;
    quint64 groupId = 0;
    quint64 groupDeviceId = 0;
    quint64 groupChannelId = 0;
    quint32 content = 0;
    AlarmSubType subType = Alarm_Motion;
    LogLevel logLevel = UserLevel;
};

class ZTSystemLog : public ZTLogBaseClass
{
public:
    enum SystemSubType : quint8 {
        System_Login = 1,
        System_Logoff = 2,
        System_Lock = 3,
        System_Unlock = 4,
        System_LogSearch = 5,
        System_LogBackup = 6,
        System_Account = 7,
        System_All = 8, // searches only
    };

    explicit ZTSystemLog(QObject* parent = nullptr);

    qint64 userId = 0;
    quint32 content = 0;
    SystemSubType subType = System_Login;
};

class ZTOperationLog : public ZTLogBaseClass
{
public:
    enum OperationManner : qint32 { Add = 0, Delete = 1, Modify = 2, Start = 3, Stop = 4, SetOrControl = 5 };
    enum OperationSubType : quint8 {
        Op_Device = 1,
        Op_Group = 2,
        Op_GroupChannel = 3,
        Op_DeviceParameter = 4,
        Op_LivePreview = 5,
        Op_Ptz = 6,
        Op_CameraParameter = 7,
        Op_RemotePlayback = 8,
        Op_LocalPlayback = 9,
        Op_LogSearch = 10,
        Op_LogBackup = 11,
        Op_UserAccount = 12,
        Op_All = 13, // searches only
    };

    explicit ZTOperationLog(QObject* parent = nullptr);

    // -1 stands for no id and is stored as it is.
    qint64 userId = -1;
    qint64 groupId = -1;
    qint64 groupDeviceId = -1;
    qint64 groupChannelId = -1;
    OperationManner manner = Add;
    OperationSubType subType = Op_Device;
};
