// The alarm distributor (least form until alarm handling is built): device
// alarms are mapped to the client's alarm types and kept in arrival order
// for the alarm panel, which is not built yet and so does not drain them;
// no drain timer runs, so there is none to stop. The sound and pop-up
// switches are kept.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <cstdint>

class DeviceIteminfo;
class devBase;

class DevMsgDistributor : public QObject
{
    Q_OBJECT
public:
    explicit DevMsgDistributor(QObject* parent = nullptr) : QObject(parent) {}
    // Stops and deletes the drain timer; nothing when there is none.
    void StopTimer() {}
    void alarmSoundControl(bool on) { m_bSound = on; }
    bool getAlarmSoundSwitch() const { return m_bSound; }
    void alarmPopupControl(bool on) { m_bPopup = on; }

    // The client's alarm type of a device alarm code; -1 for codes it does
    // not know (the device exception 3 and offline codes 16, 17 pass as they are).
    static int setAlarmType(int alarmCode);

    struct CachedAlarm {
        qint64 deviceId;
        int alarmType;
        quint64 channel; // channel number from 0
        int on;          // 1 begins, 0 ends
        uint64_t time;   // packed date and time
    };
    // One device alarm (on 1 begins, 0 ends); unknown codes are dropped.
    void distributeAlarm(DeviceIteminfo* device, int alarmCode, quint64 channel, int on, uint64_t time);
    // One JSON alarm text of the device.
    void insertJsonAlarmData(DeviceIteminfo* device, const char* text, int length);
    // An alarm picture for the live window of the channel (kept, no window yet).
    void updatePreviewDrawPic(DeviceIteminfo* device, int alarmCode, quint64 channel, int on, uint64_t time);
    // Video of the channel lost or back, for its live windows (kept).
    void videoLossRsp(DeviceIteminfo* device, int channel, bool lost);
    // A hard-disk alarm of the device-login mode (kept).
    void distributeHDDAlarm(DeviceIteminfo* device, int code, int state, uint64_t time);

    // Switches a live session's audio; switching on first asks every
    // listening live window to give the audio up. The facade's result.
    int openSound(devBase* dev, void* handle, bool on);

    // Forgets every alarm kept for a deleted device.
    void removeAlarmDev(DeviceIteminfo* device);
    QList<CachedAlarm> m_alarms;
    QList<QPair<qint64, QByteArray>> m_jsonAlarms;
    QList<CachedAlarm> m_previewPictures; // alarmType holds the device's code
    QList<QPair<int, bool>> m_videoLoss;  // channel, lost
    QList<CachedAlarm> m_hddAlarms;       // alarmType holds the code, on the state
    bool m_bSound = false;
    bool m_bPopup = false;

signals:
    void closeSoundRequest();
};
