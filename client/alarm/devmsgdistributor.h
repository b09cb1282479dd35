// The alarm distributor: the entry of every device alarm into the client.
// Device objects hand it per-channel reports, hard-disk reports and JSON
// alarm texts; it maps the report kind to the client's alarm type, caches
// the reports per device and every 500 ms drains the cache into the alarm
// table, writing the alarm log lines of one drain in one batch. Video loss
// and alarm pictures go to the live tiles at once. Two instances exist: the
// service registry's and a process-wide one (getmsgDistributor); both drain
// into the one alarm table. Everything runs on the main thread.
#pragma once

#include "databasework.h"

#include <QByteArray>
#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QVector>

#include <cstdint>

class DeviceIteminfo;
class QTimer;
class devBase;

// The client's alarm type.
enum ALARM_TYPE : int32_t {
    ALARM_MOTION = 0,
    ALARM_IO = 1,
    ALARM_VIDEO_LOSS = 2,
    ALARM_HDD = 3,
    ALARM_SMART = 4,
    ALARM_PERIMETER = 5,
    ALARM_LINE_CROSSING = 6,
    ALARM_STATIONARY = 7,
    ALARM_PIR = 8,
    ALARM_VIDEO_HIDE = 9,
    ALARM_PEDESTRIAN = 10,
    ALARM_FACE = 11,
    ALARM_CROSS_COUNT = 12,
    ALARM_CH_MODE = 13,
    ALARM_SOUND = 14,
    ALARM_JSON = 15,
    ALARM_PERSON = 16,
    ALARM_OFFLINE = 17,
};

// One cached report.
struct AlarmCache {
    int32_t type = 0;
    quint64 channelNo = 0;
    int32_t status = 0;  // 1 began, 0 ended
    uint64_t time = 0;   // packed date and time; 0 for JSON alarms
    QByteArray jsonText; // JSON alarms only: exactly the device's bytes
};
Q_DECLARE_METATYPE(AlarmCache)

class DevMsgDistributor : public QObject
{
    Q_OBJECT
public:
    explicit DevMsgDistributor(QObject* parent = nullptr);
    ~DevMsgDistributor() override;

    // The process-wide instance, made on first use; null once the process
    // began to exit.
    static DevMsgDistributor* getmsgDistributor();

    // Maps a device report kind; false for kinds the client does not know.
    static bool setAlarmType(int kind, ALARM_TYPE& type);

    void distributeAlarm(DeviceIteminfo* device, int kind, quint64 channel, int status, uint64_t time);
    void distributeHDDAlarm(DeviceIteminfo* device, int kind, int status, uint64_t time);
    void insertJsonAlarmData(DeviceIteminfo* device, const char* text, int length);
    static void videoLossRsp(DeviceIteminfo* device, int channel, bool lost);
    void updatePreviewDrawPic(DeviceIteminfo* device, int kind, quint64 channel, int status, uint64_t time);
    void removeAlarmDev(DeviceIteminfo* device);
    // Stops and deletes the drain timer; later drains do nothing.
    void StopTimer();
    bool timerRunning() const { return m_pTimer != nullptr; }

    void alarmSoundControl(bool on) { m_bSound = on; }
    bool getAlarmSoundSwitch() const { return m_bSound && m_bAudioOutput; }
    void alarmPopupControl(bool on) { m_bPopup = on; }
    bool alarmPopupSwitch() const { return m_bPopup; }
    bool alarmSoundSwitchRaw() const { return m_bSound; }

    // Switches a live session's audio; switching on first asks every
    // listening live window to give the audio up. The facade's result.
    int openSound(devBase* dev, void* handle, bool on);

    // The cached reports of a device, in arrival order.
    QList<AlarmCache> cached(DeviceIteminfo* device) const;
    QList<DeviceIteminfo*> deviceOrder() const { return m_order; }

    // Watchers of the intake (the e-map's and the tests' view of what the
    // devices reported), on the main thread; null when none.
    static void (*s_intakeObserver)(DeviceIteminfo* device, const AlarmCache& entry);
    static void (*s_videoLossObserver)(DeviceIteminfo* device, int channel, bool lost);

public slots:
    void processAlarmCache();

signals:
    void closeSoundRequest();

private:
    void cache(DeviceIteminfo* device, const AlarmCache& entry);

    // Per device, in arrival order (QMultiMap keeps the newest first, which
    // would reorder a begin and its end within one drain).
    QMap<DeviceIteminfo*, QList<AlarmCache>> m_cache;
    QList<DeviceIteminfo*> m_order;
    QSet<DeviceIteminfo*> m_watched;
    QTimer* m_pTimer = nullptr;
    // A drain runs in slices of a few milliseconds, so a storm of reports
    // never holds the event loop for long; its log rows go in one batch
    // once the whole drain is done.
    void drainSlice();
    QList<QPair<DeviceIteminfo*, AlarmCache>> m_draining;
    int m_drainAt = 0;
    bool m_bViewsHeld = false; // the panels wait for this drain's end to paint
    QVector<ztBatchedSql> m_drainLogs;
    bool m_bSound = false;
    bool m_bPopup = false;
    bool m_bAudioOutput = true;
};
