// A channel of the tree: one channel of one device, placed in one group.
#pragma once

#include "ztitemdata.h"

class DeviceIteminfo;

class ztChannelData : public ztItemData
{
    Q_OBJECT
public:
    explicit ztChannelData(QObject* parent = nullptr);
    ~ztChannelData() override;

    QString itemName() const override;

    quint64 m_groupId = 0;    // GroupID: the group that holds the channel
    quint64 m_deviceId = 0;   // DeviceID
    qint64 m_chNo = 0;        // NO: channel number on the device, from 0
    qint64 m_streamType = 0;  // StreamType: 0 main, 1 sub, 2 mobile stream
    int m_nShape = 0;         // Reserve2: non-zero draws the dome-camera icons

    // The channel's device object: in device-login mode the device of that
    // mode, otherwise the device of the list with m_deviceId; null when none.
    // Defined with the registry (ztchanneldevice.cpp, client library): the
    // nodes themselves know no registry.
    DeviceIteminfo* getDevice() const;
    // Live-view status: 0 offline, 1 online, 2 online with an open live
    // window, 3 offline with one, 4 in alarm, 5 in alarm with one, 6 asleep.
    int m_nPreviewStatus = 0;
    void setPreviewStatus(int status) { m_nPreviewStatus = status; }
};
