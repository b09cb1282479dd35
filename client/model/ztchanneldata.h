// A channel of the tree: one channel of one device, placed in one group.
// Its live-view status machine marks video loss one second after a channel
// shown live went offline or to sleep.
#pragma once

#include "ztitemdata.h"

#include <QTimer>

class DeviceIteminfo;
class devBase;
class ztGroupData;

class ztChannelData : public ztItemData
{
    Q_OBJECT
public:
    explicit ztChannelData(QObject* parent = nullptr);
    ~ztChannelData() override;

    QIcon icon(int role) override;
    QColor color() const override;
    QString itemName() const override;
    bool compare(const QRegExp& pattern, int rexType) const override;
    // Whether view kind 4 (the user may schedule the channel) or 5 (its
    // group keeps a face library) admits the channel; set by the registry.
    static bool (*s_viewRule)(const ztChannelData* channel, int rexType);

    // The registry's channel icons: by icon status and shape, and the plain
    // online or offline one.
    static QIcon (*s_iconForStatus)(int status, int shape);
    static QIcon (*s_onlineIcon)(bool online, int shape);

    // --- defined with the registry (ztnoderegistry.cpp, client library)
    // The channel's device object: in device-login mode the device of that
    // mode, otherwise the device of the list with m_deviceId; null when none.
    DeviceIteminfo* getDevice() const;
    ztGroupData* getGroup() const;
    QString getDeviceName() const;
    // Events: 0 channel online, 1 device logged out, 2 channel offline,
    // 3 channel asleep.
    void syncStatusWithDevice(int event);
    void setPreviewStatus(int status, bool refresh = true);
    void synChnAndRecordStatus(int offline, int recordState);

    void setLocalPbChannelData(const ztChannelData* node);
    void setRecordDayID(void* handle) { m_recordDayId = handle; }
    void setRecordMonID(void* handle) { m_recordMonId = handle; }
    // which: 0 the day search, 1 the month search, 2 both.
    void stopRemoteRecordSearch(devBase* facade, int which);
    void updateAlarmList(int alarmType, bool active);
    void updateAlaramIcon(int) {}

    QIcon m_icon;
    QTimer m_timer;           // video-loss delay, single shot
    // Live-view status: 0 offline, 1 online, 2 online with an open live
    // window, 3 offline with one, 4 in alarm, 5 in alarm with one, 6 asleep.
    int m_nPreviewStatus = 0;
    quint64 m_groupId = 0;    // GroupID: the group that holds the channel
    quint64 m_deviceId = 0;   // DeviceID
    qint64 m_chNo = 0;        // NO: channel number on the device, from 0
    qint64 m_streamType = 0;  // StreamType: 0 main, 1 sub, 2 mobile stream
    void* m_recordMonId = nullptr;
    void* m_recordDayId = nullptr;
    bool m_bOnline = false;
    bool m_bOnEmap = false;
    bool m_bSnappedFaces = false;
    int m_nRecordState = 0;
    QList<int> m_alarmList;
    int m_nPlanChecked = 0;
    bool m_bPlanStart = false;
    int m_nShape = 0;         // Reserve2: non-zero draws the dome-camera icons

signals:
    void updateListItemIcon(int channel);
    void videoState(bool lost);
    void switchAlarmStatus();

private:
    void onLossDelay();
    void startLossDelay();
};
