// The records the ONVIF settings window hands to its pages. The member names
// are the JSON keys of the device layer's answers and save requests.
#pragma once

#include <QString>
#include <QtGlobal>

struct DeviceInfo {
    QString DeviceName;
    QString SoftwareVer;
    QString HardwareVer;
    QString SerialNumberEX;
    QString IpAddr;
    qint32 WebPort = 0;
    QString MacAddr;
};

// Positions are in the device's 704 x 576 reference grid.
struct InfoShow {
    QString ChnName;
    qint32 DateMode = 0;
    qint32 TimeMode = 0;
    qint32 ShowDateTimeFlag = 0;
    qint32 ShowChnNameFlag = 0;
    qint32 ChnNamePosX = 0;
    qint32 ChnNamePosY = 0;
    qint32 DateTimePosX = 0;
    qint32 DateTimePosY = 0;
};

struct NetworkInfo {
    QString NetMask;
    QString IPAddr;
    qint32 EnableDHCP = 0; // kept as read; never shown nor sent
    qint32 NetworkMode = 0;
    QString dns1;
    QString GateWay;
    qint32 WebPort = 0;
    qint32 Port = 0;
};

struct SysTemDateAndTime {
    QString TimeZone;
    quint8 DateTimeType = 0;
    quint8 DaylightSavings = 0;
    qint16 SyncTime = 0;
    qint32 Year = 0;
    quint8 Month = 0;
    quint8 Day = 0;
    quint8 Hour = 0;
    quint8 Second = 0;
    quint8 Minute = 0;
    quint8 HostMode = 0;
    QString NTPServer;
};
