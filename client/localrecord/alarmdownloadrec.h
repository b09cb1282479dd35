// The downloads of alarm recordings (least form until local recording is
// built: none runs, so a logout has none to stop; the devices it was asked
// for are kept).
#pragma once

#include <QList>

class DeviceIteminfo;

class alarmDownloadRec
{
public:
    static alarmDownloadRec* getAlarmDownLoad();
    // Stops the alarm recording downloads that run for the device.
    void StopAlarmRecordForLogout(DeviceIteminfo* device);

    QList<qint64> m_stoppedFor; // device ids
};
