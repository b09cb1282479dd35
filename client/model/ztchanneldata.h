// A channel of the tree: one channel of one device, placed in one group.
#pragma once

#include "ztitemdata.h"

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
};
