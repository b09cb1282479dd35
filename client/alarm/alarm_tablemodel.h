// The alarm table (least form until alarm handling is built: no alarm rows
// and no alarm pictures, so its picture worker never runs).
#pragma once

#include <QObject>

class ztDiskWorkThreadWrap;

class alarm_tablemodel : public QObject
{
    Q_OBJECT
public:
    static alarm_tablemodel* getATModel();
    // Stops the alarm-picture worker when it exists.
    void StopAlarmPic() {}
    // The alarm-picture worker that the close screen polls; null while none exists.
    static ztDiskWorkThreadWrap* alarmPicWorker() { return nullptr; }
    // Clears every alarm of the table and the e-map marks.
    void clearList() { ++m_nClears; }
    int clears() const { return m_nClears; }
    // Stops the alarm linkage of a device that is changed or deleted (no
    // linkage runs until alarm handling is built).
    void processDelRealDev(class DeviceIteminfo*, bool) {}

private:
    alarm_tablemodel() = default;
    int m_nClears = 0;
};
